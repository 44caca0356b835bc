/*
 * Fills the catalog from the order list in a folder. Scan empties it, ReadOrderList turns the
 * listed names into paths, and AddFiles creates an item for each path it can open, reporting
 * progress as it goes.
 */
#include "cordercatalogmanager.h"

#include "orderlistfile.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxdocumentfile.h"
#include "resources/quelvarstrings.h"
#include "uplinker/orderfolders.h"

std::vector<GQString> ReadOrderList(const std::string& folder)
{
    std::string parent = orderfolders::AsFolder(folder);
    std::vector<GQString> paths;
    OrderListContents contents;
    // A list that cannot be read gives no paths. Names that are not plain file names are skipped,
    // and the rest keep their order.
    if (OrderListFile(parent).Read(contents))
        for (const OrderListRecord& record : contents.records)
            if (IsPlainFileName(record.Name()))
                paths.emplace_back((parent + record.Name()).c_str());
    return paths;
}

int COrderCatalogManager::Scan(const GQString& path, bool)
{
    // Cleared before the list is read, so a missing list leaves the catalog empty instead of
    // showing the previous folder.
    DeleteAll();
    std::vector<GQString> paths = ReadOrderList(path.CStr());
    if (!paths.empty())
        AddFiles(paths);
    return 0;
}

int COrderCatalogManager::AddFiles(const std::vector<GQString>& paths)
{
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetTextById(quelvarstrings::kBuildingDatabase);
    progress.SetRange(0, int(paths.size()));
    int position = 0;
    for (const GQString& path : paths) {
        GQXDiskFile file {GQPathString(path)};
        // release() hands the new item over to the catalog, so the pointer here no longer owns it.
        if (file.Exists())
            if (std::unique_ptr<GQXDocumentFile> item = CreateDocumentFile(&file, FileTypePictureMask, true, true))
                Add(item.release());
        // Skipped paths count too, so the bar reaches its end.
        progress.SetPos(++position);
    }
    return 0;
}
