/*
 * Fills a catalog with one item for each picture in a camera folder and keeps the items' picture
 * indexes in step with the list. Scan makes the folder current before it asks for the count, and
 * leaves making the items to CreateItem.
 */
#include "ccameracatalogmanager.h"

#include "gqxcameractrl.h"
#include "gqxcameradocfile.h"

int SelectCameraFolder(GQXCameraCtrl& camera, const std::string& path)
{
    int r = camera.SetFolderName("\\");
    // Each pass hands over one name: "DCIM\100ABC" gives "DCIM", then "100ABC". Empty names from
    // doubled or trailing separators are skipped, and the first nonzero code ends the walk.
    for (std::size_t start = 0; r == 0 && start < path.size();) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            r = camera.SetFolderName(path.substr(start, end - start).c_str());
        start = end + 1;
    }
    return r;
}

int CCameraCatalogManager::Scan(const GQString& folder, bool)
{
    if (!control_)
        return kNoControl;
    if (!control_->IsDeviceEnabled())
        return 0;
    if (control_->CameraSupportsFolders() && !folder.IsEmpty())
        if (int r = SelectCameraFolder(*control_, folder.CStr()))
            return r;
    int16_t count = 0;
    if (control_->GetPhotoCount(&count) != 0)
        return 0;
    for (int32_t index = 0; index < count; ++index)
        if (GQXDocumentFile* item = CreateItem(index))
            Add(item);
    return 0;
}

void CCameraCatalogManager::Remove(GQXDocumentFile* item)
{
    auto* removed = dynamic_cast<GQXCameraDocFile*>(item);
    // The index is read before the base class takes the item out, as the item may not be usable
    // afterwards.
    int32_t index = removed ? removed->PictureIndex() : -1;
    CCatalogManager::Remove(item);
    if (index < 0)
        return;
    // Closes the gap in the numbering: with pictures 0 to 4, removing 2 turns 3 into 2 and 4 into
    // 3.
    for (GQXDocumentFile* other : Items())
        if (auto* picture = dynamic_cast<GQXCameraDocFile*>(other); picture && picture->PictureIndex() > index)
            picture->SetPictureIndex(picture->PictureIndex() - 1);
}

GQXDocumentFile* CQuelvarCameraCatalogManager::CreateItem(int32_t index)
{
    // A failed allocation gives null, which Scan leaves out of the catalog.
    return new (std::nothrow) GQXCameraDocFile(Control(), index);
}
