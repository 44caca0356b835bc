/*
 * Makes one simulated camera, shared by all callers, the current kit unless another kit is
 * installed; each call that installs it rereads the folder setting, empty when missing.
 */
#include "defaultcamera.h"

#include "platform/camkit/camerakit.h"
#include "platform/camkit/simulatedcamera.h"
#include "platform/system/registry.h"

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
