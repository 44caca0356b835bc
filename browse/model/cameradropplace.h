#pragma once
// A window that takes camera pictures dropped on it. Camera pictures are
// written only when a drop asks for them, into the folder of the window
// under the pointer at that moment: the order sheet its working folder, the
// disk tree and sheet a staging folder from which they move the files on.
// Windows that are no CameraDropPlace take no camera pictures.
#include <string>

class CameraDropPlace {
public:
    virtual ~CameraDropPlace() = default;
    // The folder dropped pictures are written into (with a trailing '/'); empty takes none.
    virtual std::string CameraDropFolder() = 0;
    // The path a picture of that (plain file) name is written to in folder.
    virtual std::string CameraDropPath(const std::string& folder, const std::string& name) { return folder + name; }
};

// A new private folder (0700) in the cache folder for one drop's pictures,
// with a trailing '/'; empty when it cannot be made. Earlier drops' folders
// that their targets emptied go at the same time.
std::string MakeCameraStagingFolder();

// A place whose drop moves camera pictures on from a staging folder of their own.
class CameraStagingPlace : public CameraDropPlace {
public:
    std::string CameraDropFolder() override { return MakeCameraStagingFolder(); }
};
