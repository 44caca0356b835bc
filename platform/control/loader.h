#pragma once
// Makes a control by class id or ProgID, as a container does: the class id
// is looked up in the settings store (a ProgID first through its CLSID key),
// its InprocServer32 library is loaded and its factory entry asked for a new
// object. The library stays loaded for the rest of the process: controls that
// use Qt leave registrations behind them that must not outlive their code.
#include "classid.h"
#include "control.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::control {

// The class id registered for a ProgID; kBadClassString when it has none.
HResult ClassIdOfProgId(std::string_view progId, ClassId& id);

// The path of the library registered for a class; kClassNotRegistered when none.
HResult LibraryOfClass(const ClassId& id, std::string& path);

// A new object of the class named by a braced class id or a ProgID.
// Failures: kBadClassString (neither), kClassNotRegistered, kLibraryNotFound
// (the library cannot be loaded; `detail` holds the loader's message),
// kErrorInLibrary (no factory entry), or the entry's own code.
HResult CreateControl(std::string_view classIdOrProgId, std::unique_ptr<Control>& object,
                      std::string* detail = nullptr);

// Calls the registration entry ("DllRegisterServer" or "DllUnregisterServer")
// of the control library at path, as a registration tool does, and returns
// kOk with the entry's own code in `result`; the library stays loaded.
// Failures: kLibraryNotFound (`detail` holds the loader's message) and
// kErrorInLibrary (no such entry).
HResult CallRegistrationEntry(const std::string& path, const char* entryName, HResult& result,
                              std::string* detail = nullptr);

} // namespace platform::control
