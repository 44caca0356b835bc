/*
 * Holds the catalog's owned items as raw pointers, deleting whatever is still listed when it is
 * destroyed.
 */
#include "ccatalogmanager.h"

#include "imagefiles/gqxdocumentfile.h"

#include <algorithm>

CCatalogManager::~CCatalogManager()
{
    DeleteAll();
}

void CCatalogManager::DeleteAll()
{
    for (GQXDocumentFile* item : items_)
        delete item;
    items_.clear();
}

void CCatalogManager::Remove(GQXDocumentFile* item)
{
    // An item not in the list is ignored.
    auto at = std::find(items_.begin(), items_.end(), item);
    if (at != items_.end())
        items_.erase(at);
}

void CCatalogManager::Add(GQXDocumentFile* item)
{
    items_.push_back(item);
}
