#pragma once
// Thumbnails made this session, kept by file (path, size, modification time)
// so that scanning a folder again does not decode unchanged pictures again.
// Bounded: past the budget the least recently used thumbnails leave first.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

class GQXImage;

class ThumbnailCache {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t(256) << 20;

    explicit ThumbnailCache(std::size_t budget = kDefaultBudget) : budget_(budget) {}
    ~ThumbnailCache();

    // The program's cache.
    static ThumbnailCache& Shared();

    // A copy of the thumbnail kept for that file, or null.
    GQXImage* Find(const std::string& path, uint32_t size, std::time_t modified);
    // Keeps a copy of image for that file.
    void Store(const std::string& path, uint32_t size, std::time_t modified, const GQXImage& image);
    std::size_t Bytes() const { return bytes_; }
    bool IsFull() const { return bytes_ >= budget_; }
    void Clear();

private:
    using Key = std::tuple<std::string, uint32_t, std::time_t>;
    struct Entry {
        std::unique_ptr<GQXImage> image;
        std::size_t bytes;
        std::list<Key>::iterator use;
    };
    void Erase(std::map<Key, Entry>::iterator at);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::map<Key, Entry> entries_;
    std::list<Key> uses_; // most recent first
};
