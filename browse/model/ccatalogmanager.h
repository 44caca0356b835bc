#pragma once
// The owner of a contact sheet's items: document files made from the entries
// of a folder (disk, camera, order). The sheet copies the item list and hands
// items back when they are added or removed. Counts and indexes are 32-bit:
// a folder may hold more than 32,767 pictures.
#include "framework/text/gqstring.h"

#include <vector>

class GQXDocumentFile;

class CCatalogManager {
public:
    CCatalogManager() = default;
    CCatalogManager(const CCatalogManager&) = delete;
    CCatalogManager& operator=(const CCatalogManager&) = delete;
    // Deletes every item.
    virtual ~CCatalogManager();

    // Fills the catalog from path; the base does nothing.
    virtual int Open(const GQString& path, bool withSubfolders) { return 1; }
    // Fills the catalog from a list of paths; the base does nothing.
    virtual int AddFiles(const std::vector<GQString>& paths) { return 1; }
    virtual int GetCount() const { return int(items_.size()); }
    // Deletes every item, in list order, and empties the list.
    virtual void DeleteAll();
    // Takes item out of the list without deleting it: deleting it is the caller's duty.
    virtual void Remove(GQXDocumentFile* item);
    // The catalog owns item from now on.
    virtual void Add(GQXDocumentFile* item);
    virtual int Scan(const GQString& path, bool withSubfolders) { return 1; }

    const std::vector<GQXDocumentFile*>& Items() const { return items_; }

private:
    std::vector<GQXDocumentFile*> items_;
};
