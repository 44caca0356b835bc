/*
 * Fills the catalog from a disk folder in two passes: CountFiles walks the tree to size the
 * progress range, then ScanFolder walks it again and adds the files the picture factory accepts.
 * Both passes read folders through ListFolder, so they skip the same names. Scan empties the
 * catalog before either pass, and a folder that cannot be opened counts as empty.
 */
#include "cdiskcatalogmanager.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxdocumentfile.h"
#include "resources/quelvarstrings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    bool folder;
};

// The entries of a folder as it lists them, without dot-names; links to
// folders count as files (the factory then refuses them).
bool ListFolder(const std::string& path, std::vector<Entry>& entries)
{
    // An empty path stands for the root; path + "/" + name then still gives a right path, such as
    // /photos.
    DIR* dir = opendir(path.empty() ? "/" : path.c_str());
    if (!dir)
        return false;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        bool folder = e->d_type == DT_DIR;
        // Some file systems give no type in the listing. lstat does not follow links, so here too
        // a link to a folder stays a file.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = lstat((path + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({e->d_name, folder});
    }
    // Closed before the caller descends, so a deep tree keeps just one folder open at a time.
    closedir(dir);
    return true;
}

} // namespace

int CDiskCatalogManager::Scan(const GQString& path, bool withSubfolders)
{
    GQXProgress progress(GQXUIContext::GetCurrent());
    DeleteAll();
    std::string folder = path.CStr();
    int n = CountFiles(folder, withSubfolders);
    if (n > 0) {
        progress.SetTextById(quelvarstrings::kBuildingDatabase);
        progress.SetRange(0, n);
        // Passed by reference through the recursion, so positions run on across subfolders instead
        // of starting again.
        int counter = 1;
        ScanFolder(folder, withSubfolders, progress, counter);
    }
    return 0;
}

int CDiskCatalogManager::CountFiles(const std::string& path, bool withSubfolders)
{
    std::vector<Entry> entries;
    if (!ListFolder(path, entries))
        return 0;
    int count = 0;
    for (const Entry& e : entries) {
        if (!e.folder)
            ++count;
        else if (withSubfolders)
            count += CountFiles(path + "/" + e.name, true);
    }
    return count;
}

int CDiskCatalogManager::ScanFolder(const std::string& path, bool withSubfolders, GQXProgress& progress, int& counter)
{
    std::vector<Entry> entries;
    if (!ListFolder(path, entries))
        return 0;
    for (const Entry& e : entries) {
        std::string full = path + "/" + e.name;
        if (e.folder) {
            if (withSubfolders)
                ScanFolder(full, true, progress, counter);
        } else {
            GQXDiskFile file {GQPathString(full.c_str())};
            // The factory answers null for a file it refuses, which is then left out; an accepted
            // item passes to the catalog.
            if (std::unique_ptr<GQXDocumentFile> item = CreateDocumentFile(&file, FileTypePictureMask, true, true))
                Add(item.release());
        }
        progress.SetPos(counter++);
    }
    return 0;
}
