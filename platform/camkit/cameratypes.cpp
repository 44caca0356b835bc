/*
 * Gives a type text for each model code from 2 to 12, taking codes 6 to 11 from the shared table
 * of exact texts.
 */
#include "cameratypes.h"

namespace platform::camkit {

const char* CameraTypeOfModel(int model)
{
    switch (model) {
    case 2: return "DC2 ";
    case 3: return "DC25";
    case 4: return "DC45";
    case 5: return "VPC-X1";
    case 12: return "PX-100";
    default:
        for (const ExactCameraType& e : kExactCameraTypes)
            if (e.model == model)
                return e.type;
        return "";
    }
}

} // namespace platform::camkit
