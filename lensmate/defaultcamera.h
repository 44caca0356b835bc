#pragma once
// The camera the control talks to when its container installed no camera kit:
// the simulated serial camera over the folder named by the "Camera Folder"
// setting under HKEY_CURRENT_USER\Software\Zentova\Lensmate.
namespace lensmate {

inline constexpr const char* kLensmateKey = "Software\\Zentova\\Lensmate";
inline constexpr const char* kCameraFolderValue = "Camera Folder";

// Installs the simulated camera, pointed at the folder the setting names now,
// unless a kit is already installed.
void UseDefaultCamera();

} // namespace lensmate
