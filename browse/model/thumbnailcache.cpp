/*
 * Keeps images in a map for lookup and their keys in a list for age; each entry points at its list
 * node, so both must change together.
 */
#include "thumbnailcache.h"

#include "imaging/image/gqximage.h"

ThumbnailCache::~ThumbnailCache() = default;

ThumbnailCache& ThumbnailCache::Shared()
{
    static ThumbnailCache cache;
    return cache;
}

GQXImage* ThumbnailCache::Find(const std::string& path, uint32_t size, std::time_t modified)
{
    auto at = entries_.find(Key {path, size, modified});
    if (at == entries_.end())
        return nullptr;
    // splice moves the node without invalidating the iterator stored in the entry.
    uses_.splice(uses_.begin(), uses_, at->second.use);
    return at->second.image->Clone();
}

void ThumbnailCache::Store(const std::string& path, uint32_t size, std::time_t modified, const GQXImage& image)
{
    Key key {path, size, modified};
    if (auto at = entries_.find(key); at != entries_.end())
        Erase(at);
    std::unique_ptr<GQXImage> copy(image.Clone());
    if (!copy)
        return;
    std::size_t bytes = std::size_t(image.Width()) * std::size_t(image.Height()) * 3 + 256;
    // An image larger than the whole budget empties the cache and is still kept.
    while (!uses_.empty() && bytes_ + bytes > budget_)
        Erase(entries_.find(uses_.back()));
    uses_.push_front(key);
    entries_.emplace(key, Entry {std::move(copy), bytes, uses_.begin()});
    bytes_ += bytes;
}

void ThumbnailCache::Erase(std::map<Key, Entry>::iterator at)
{
    bytes_ -= at->second.bytes;
    uses_.erase(at->second.use);
    // Must come last, as the size and the list position are read through this entry.
    entries_.erase(at);
}

void ThumbnailCache::Clear()
{
    entries_.clear();
    uses_.clear();
    bytes_ = 0;
}
