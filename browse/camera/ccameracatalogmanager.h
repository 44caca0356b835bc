#pragma once
// The catalog of the camera's current folder: one camera picture document
// file for each picture, in the camera's order. Picture indexes stay those
// of the camera when an item leaves the list.
#include "browse/model/ccatalogmanager.h"

#include <string>

class GQXCameraCtrl;

// Makes the camera folder a path names from the camera's root ("DCIM\\100ABC";
// empty: the root) current; 0 or the control's code. The camera takes one
// folder name at a time, below its current folder.
int SelectCameraFolder(GQXCameraCtrl& camera, const std::string& path);

class CCameraCatalogManager : public CCatalogManager {
public:
    // No control to ask.
    static constexpr int kNoControl = 12;

    explicit CCameraCatalogManager(GQXCameraCtrl* control) : control_(control) {}

    int Open(const GQString& folder, bool flag) override { return Scan(folder, flag); }
    // Adds the pictures of folder (the current folder when empty); 0, 12 or
    // the control's code when the folder cannot be made current. A camera
    // that is not connected or cannot count gives an empty catalog.
    int Scan(const GQString& folder, bool flag) override;
    void Remove(GQXDocumentFile* item) override;
    virtual GQXDocumentFile* CreateItem(int32_t index) = 0;

    GQXCameraCtrl* Control() const { return control_; }

private:
    GQXCameraCtrl* control_;
};

class CQuelvarCameraCatalogManager : public CCameraCatalogManager {
public:
    using CCameraCatalogManager::CCameraCatalogManager;
    GQXDocumentFile* CreateItem(int32_t index) override;
};
