/*
 * Turns items into keys once, so that sorting compares stored values instead of asking the files
 * again. Create picks the sorter, Prepare builds the keys, and Compare and SameKey then take
 * indexes into the prepared list without checking their range. Equal long keys make Compare true
 * both ways, so ties are told by SameKey, and Compare is no strict order such as std::sort
 * demands.
 */
#include "contactsheetsorter.h"

#include "framework/files/gqxfile.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/files/folderlookupscope.h"

#include <new>

std::unique_ptr<GQXContactSheetSorter> GQXContactSheetSorter::Create(unsigned kind)
{
    // Drops the reverse bit: 0x8003 gives 3, the size sorter. Null tells the caller to leave the
    // order alone.
    switch (kind & 0x7FFF) {
    case 2:
        return std::make_unique<GQXContactSheetNameSorter>();
    case 3:
        return std::make_unique<GQXContactSheetSizeSorter>();
    case 4:
        return std::make_unique<GQXContactSheetDateSorter>();
    case 5:
        return std::make_unique<GQXContactSheetTypeSorter>();
    case 6:
        return std::make_unique<GQXContactSheetCreatedDateSorter>();
    default:
        return nullptr;
    }
}

bool GQXContactSheetLongSorter::Prepare(const std::vector<GQXDocumentFile*>& items)
{
    try {
        keys_.assign(items.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    count_ = int(items.size());
    // A folder's items one after another: each looked up within its folder.
    platform::FolderLookupScope lookups;
    for (std::size_t i = 0; i < items.size(); ++i)
        keys_[i] = items[i] ? GetKey(items[i]) : 0;
    return true;
}

bool GQXContactSheetStringSorter::Prepare(const std::vector<GQXDocumentFile*>& items)
{
    try {
        // Cleared before resizing so that no key of an earlier Prepare survives at the place of a
        // null item.
        keys_.clear();
        keys_.resize(items.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    count_ = int(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i])
            keys_[i] = GetKey(items[i]);
    return true;
}

// Two missing keys give false both ways, as a tie should.
bool GQXContactSheetStringSorter::Compare(int a, int b) const
{
    if (!keys_[a])
        return keys_[b] != nullptr;
    if (!keys_[b])
        return false;
    return keys_[a]->Compare(*keys_[b], true) < 0;
}

// Two items without a key count as alike; one with and one without do not.
bool GQXContactSheetStringSorter::SameKey(int a, int b) const
{
    if (!keys_[a] || !keys_[b])
        return !keys_[a] && !keys_[b];
    return keys_[a]->Compare(*keys_[b], true) == 0;
}

std::unique_ptr<GQString> GQXContactSheetNameSorter::GetKey(const GQXDocumentFile* item) const
{
    auto name = std::make_unique<GQString>();
    // A name that cannot be read gives no key, which puts the item first.
    if (item->GetFileName(*name) != 0)
        return nullptr;
    return name;
}

int64_t GQXContactSheetSizeSorter::GetKey(const GQXDocumentFile* item) const
{
    uint32_t size = 0;
    // An unreadable size ranks with empty files, at the end because larger keys go first.
    return item->GetFileSize(size) == 0 ? int64_t(size) : 0;
}

int64_t GQXContactSheetDateSorter::GetKey(const GQXDocumentFile* item) const
{
    std::time_t time = 0;
    // An unreadable time counts as 0, the start of 1970, and so comes after later dates.
    return item->GetModificationTime(time) == 0 ? int64_t(time) : 0;
}

std::unique_ptr<GQString> GQXContactSheetTypeSorter::GetKey(const GQXDocumentFile* item) const
{
    const GQXFile* file = item->GetFile();
    // An item without a file object has no key and goes before those with an extension.
    if (!file)
        return nullptr;
    return std::make_unique<GQString>(file->GetExtension());
}

int64_t GQXContactSheetCreatedDateSorter::GetKey(const GQXDocumentFile* item) const
{
    std::time_t time = 0;
    return item->GetCreationTime(time) == 0 ? int64_t(time) : 0;
}
