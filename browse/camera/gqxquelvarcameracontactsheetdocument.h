#pragma once
// The camera browser's document: the pictures of one camera folder over a
// camera catalog, shown by a GQXQuelvarCameraContactSheet with a
// GQXQuelvarCameraContactSheetTable made beside it. Editing downloads the
// pictures first; Delete is refused while the camera's card is write-protected.
#include "gqxquelvarcontactsheetdocument.h"

#include <string>

class GQXCameraDocFile;
class GQXProgress;

class GQXQuelvarCameraContactSheetDocument : public GQXQuelvarContactSheetDocument {
public:
    GQXQuelvarCameraContactSheetDocument();

    // Takes the first view as the grid, makes the details table beside it,
    // and starts with small thumbnails.
    bool InitNewDocument() override;
    const std::string& GetTypeName() const override;
    // The program's refresh command (which refreshes whichever browser shows).
    void Refresh() override;
    void CreateCatalogManager() override;
    // Downloads each selected picture and opens it in an editor as a new
    // picture to be saved in the day's camera download folder.
    void EditSelectedItems() override;
    // The selected pictures' Delete, unless the card is write-protected.
    void DeleteSelectedPictures();

    // Writes item as a JPEG file into folder (with a trailing '/'); 0 with
    // path set, else the failure (a file that could not be written is removed).
    int DownloadItem(const std::string& folder, GQXCameraDocFile& item, GQXProgress& progress, std::string& path);
    // The name item's download takes; false when the camera gave none.
    bool GetItemDownloadName(GQXCameraDocFile& item, GQString& name);
    // The next free download picture name ("PIC0", four digits, extension) in folder; 0, 2 or 3.
    static int MakeDownloadFileName(const std::string& folder, int offset, GQString& name, const std::string& extension);
};
