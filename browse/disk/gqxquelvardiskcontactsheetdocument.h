#pragma once
// The disk browser's document: one disk folder over a CDiskCatalogManager
// (kept across Opens), shown by a GQXQuelvarDiskContactSheet with a
// GQXQuelvarDiskContactSheetTable made beside it; renames the selected picture.
#include "gqxquelvarcontactsheetdocument.h"

class GQXQuelvarDiskContactSheetDocument : public GQXQuelvarContactSheetDocument {
public:

    GQXQuelvarDiskContactSheetDocument();

    // Takes the first view as the grid and makes the details table beside it.
    bool InitNewDocument() override;
    const std::string& GetTypeName() const override;
    // The program's refresh command (which rescans whichever browser shows).
    void Refresh() override;
    // Scans the shown folder again.
    void RefreshFolder() { ContactSheetModel::Refresh(); }
    void CreateCatalogManager() override;
    // The rename dialog for the selected picture.
    void RenameSelected();
};
