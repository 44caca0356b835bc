#pragma once
// The memory card of a simulated camera: a folder whose files are the
// pictures and whose subfolders (names up to 11 characters) are the camera
// folders. Names starting with "." are not the camera's. No symbolic link is
// followed: the folder itself must not be one, links inside it are neither
// pictures nor folders, and every file is opened without following one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::camkit {

struct CardPicture {
    std::string name;
    uint64_t size = 0;
    int64_t modified = 0;   // seconds since 1970, UTC
    bool isProtected = false; // no write bits
};

class CardFolder {
public:
    CardFolder() = default;
    ~CardFolder() { Close(); }
    CardFolder(const CardFolder&) = delete;
    CardFolder& operator=(const CardFolder&) = delete;

    // Opens the card at path with the root current; false with a problem text.
    bool Open(const std::string& path, std::string& problem);
    void Close();
    bool IsOpen() const { return root_ >= 0; }

    // Reads a file of the root that is not a picture (the description); true
    // with an empty text when there is none, false when it cannot be read.
    bool ReadRootFile(const char* name, std::string& text, std::string& problem) const;

    // The current folder.
    void ToRoot();
    bool Enter(const std::string& name); // false: no such camera folder
    const std::vector<CardPicture>& Pictures() { return Listed().pictures; }
    const std::vector<std::string>& Subfolders() { return Listed().subfolders; }
    // Forgets the listing so that the next question reads the folder again.
    void Refresh() { listed_ = false; }

    // A picture of the current folder opened for reading; -1 when it is gone
    // or no longer a plain file.
    int OpenPicture(const std::string& name) const;
    // Stores bytes as a new picture of the current folder, named after the
    // first free number; the picture appears whole or not at all.
    bool Store(const void* data, std::size_t size, std::string& name);
    bool Remove(const std::string& name);
    bool SetProtected(const std::string& name, bool on);

    // Bytes held by all pictures of the card; room left on its file system.
    uint64_t UsedBytes() const;
    uint64_t FileSystemRoom() const;

private:
    struct Listing {
        std::vector<CardPicture> pictures;
        std::vector<std::string> subfolders;
    };
    Listing& Listed();

    int root_ = -1;
    int current_ = -1;
    bool listed_ = false;
    Listing listing_;
};

} // namespace platform::camkit
