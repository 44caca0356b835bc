/*
 * Gives browse tests their surroundings: global hooks, real picture files and items with set
 * answers. QuelvarStrings and RecordingShell install themselves when constructed and withdraw when
 * destroyed, so a test keeps them alive for as long as its sheets run. WriteJpeg puts encoded
 * files on disk, whereas StubItem answers from its own fields and needs no file. The functions are
 * inline so that several test sources can include them.
 */
#pragma once
// What the browse tests share: the picture types registered as the program
// does, JPEG files written into test folders, items with chosen values, and a
// shell that records what the sheets ask of it.
#include "browse/model/browseshell.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/settings/gqxbasicconfig.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/gqxtiffimagedocfile.h"
#include "imagefiles/tests/jpegfixtures.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/testhome.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

const platform::StringTable& quelvar_strings();

namespace browsetest {

// Quelvar's string table for the length of a test.
struct QuelvarStrings {
    QuelvarStrings() { platform::SetCurrentStringTable(&quelvar_strings()); }
    // Resets the table to null instead of the earlier one, so two of these must not overlap: the
    // end of the inner one would leave the outer without strings.
    ~QuelvarStrings() { platform::SetCurrentStringTable(nullptr); }
};

inline void RegisterPictureTypes()
{
    RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                     "JPEG File Format");
    RegisterFileType(GQXTiffImageDocFile::CreateGQXTiffImageDocFile, FileTypeTIFF, "TIFF Images (*.tif)", ".tif",
                     "TIFF File Format");
    RegisterFileType(GQXBMPImageDocFile::CreateGQXBMPImageDocFile, FileTypeBMP, "BMP Images (*.bmp)", ".bmp",
                     "BMP File Format");
}

// A JPEG file of width x height at path (its folder made); the path.
inline std::string WriteJpeg(const std::string& path, int width, int height)
{
    // Each size is encoded once per process and its bytes reused; an empty result is not kept as
    // done and is tried again at the next call.
    static std::map<std::pair<int, int>, std::string> made;
    std::string& bytes = made[{width, height}];
    if (bytes.empty())
        bytes = zvtest::ReadFile(jpegtest::Cjpeg("made" + std::to_string(width) + "x" + std::to_string(height) + ".jpg",
                                                 jpegtest::Pattern(width, height, 3), {}));
    // The path needs a folder part, since without a slash the whole name would be made as a
    // folder. It also must not contain a single quote, because it is quoted for the shell. Failure
    // gives an empty string.
    std::string folder = path.substr(0, path.rfind('/'));
    std::string command = "mkdir -p '" + folder + "'";
    if (std::system(command.c_str()) != 0 || !zvtest::WriteFile(path, bytes))
        return {};
    return path;
}

// A JPEG whose header reads but whose scan names Huffman tables that are not
// there, so decoding it fails.
inline std::string Undecodable(std::string jpeg)
{
    std::size_t sos = jpeg.find("\xFF\xDA");
    if (sos != std::string::npos) {
        int components = uint8_t(jpeg[sos + 4]);
        // After the marker and a two-byte length, byte 4 counts the components, and each then has
        // an id byte and a table byte: for three components, bytes 6, 8 and 10. The value 0x33
        // selects table 3 for both DC and AC. Data without the marker comes back unchanged.
        for (int c = 0; c < components; ++c)
            jpeg[sos + 6 + 2 * std::size_t(c)] = '\x33';
    }
    return jpeg;
}

// Sets access and modification time alike, in whole seconds; a failure is not reported.
inline void SetModified(const std::string& path, std::time_t when)
{
    utimbuf times {when, when};
    utime(path.c_str(), &times);
}

// A document file whose answers are chosen by the test.
class StubItem : public GQXDocumentFile {
public:
    StubItem(std::string name, uint32_t size, std::time_t modified = 0, std::time_t created = 0)
        : name(std::move(name)), size(size), modified(modified), created(created)
    {
        // The parameter has the same name and was moved from above, so this-> is needed to read
        // the member. Changing name later alters GetFileName's answer but not this path.
        GQXDiskFile file {GQPathString(("/pictures/" + this->name).c_str())};
        SetFile(&file);
    }
    GQXDocumentFile* Clone() const override { return new StubItem(*this); }
    int ReadHeader(GQXUIContext*) override { return 0; }
    int GetFileName(GQString& out) const override
    {
        // An empty name lets a test play an item whose name can't be read, as nonzero means
        // failure.
        if (name.empty())
            return 1;
        out = name.c_str();
        return 0;
    }
    int GetFileSize(uint32_t& out) const override
    {
        out = size;
        return 0;
    }
    int GetModificationTime(std::time_t& out) const override
    {
        out = modified;
        return 0;
    }
    int GetCreationTime(std::time_t& out) const override
    {
        out = created;
        return 0;
    }

    std::string name;
    uint32_t size;
    std::time_t modified;
    std::time_t created;
};

// Records what the sheets ask of the application.
class RecordingShell : public BrowseShell {
public:
    // Remembers the shell set before and puts it back at the end, so nested shells must be
    // destroyed in reverse order.
    RecordingShell() { before_ = SetBrowseShell(this); }
    ~RecordingShell() override { SetBrowseShell(before_); }

    void SetStatusText(int pane, const std::string& text) override { status[pane] = text; }
    bool OpenForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family) override
    {
        // The file is owned here and destroyed on return, so its path is kept instead of a
        // pointer. Entries of edited and families with the same index belong together.
        std::string path;
        file->GetPath(path);
        edited.push_back(path);
        families.push_back(family);
        return true;
    }

    GQXBasicConfig* Settings() override { return &settings; }
    std::vector<int32_t> DiskDetailsColumns() const override { return columns; }
    BrowseOrderSheet* GetOrderSheet() override { return order; }
    bool IsPromotionActive() const override { return promotion; }
    // Keeps only the address, which is valid no longer than the item itself.
    void ShowProperties(GQXDocumentFile& item) override { properties.push_back(&item); }
    void RefreshVisibleBrowser() override { ++refreshes; }
    ContactSheetModel* GetDiskDocument() override { return disk; }
    GQXPrintDialog* CreatePrintDialog() override { return makePrintDialog ? makePrintDialog() : nullptr; }
    bool IsPrinterConfigured() const override { return printer; }

    GQXBasicConfig settings {"Software", "Zentova", "Quelvar", "", "Settings"};
    // Name, size and pixel size: widths of 150, 75 and 75 in the details table, 300 in all.
    std::vector<int32_t> columns {10, 3, 2};
    BrowseOrderSheet* order = nullptr;
    ContactSheetModel* disk = nullptr;
    bool promotion = false;
    std::vector<GQXDocumentFile*> properties;
    int refreshes = 0;
    std::function<GQXPrintDialog*()> makePrintDialog;
    bool printer = false;
    std::map<int, std::string> status;
    std::vector<std::string> edited;
    std::vector<uint32_t> families;

private:
    BrowseShell* before_ = nullptr;
};

} // namespace browsetest
