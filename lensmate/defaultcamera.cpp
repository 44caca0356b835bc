#include "defaultcamera.h"

#include "camkit/camerakit.h"
#include "camkit/simulatedcamera.h"
#include "registry.h"

namespace lensmate {

void UseDefaultCamera()
{
    static platform::camkit::SimulatedCamera simulated;
    if (platform::camkit::CameraKitIsSet() && &platform::camkit::CurrentCameraKit() != &simulated)
        return;
    namespace reg = platform::registry;
    simulated.SetFolder(reg::GetString(reg::Hive::CurrentUser, kLensmateKey, kCameraFolderValue).value_or(""));
    platform::camkit::SetCameraKit(&simulated);
}

} // namespace lensmate
