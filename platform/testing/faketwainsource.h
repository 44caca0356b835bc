/*
 * Plays scanner sources from data: FakeTwainProvider lists one identity per script, and Open()
 * binds a FakeTwainSource to that script and to the shared log. The application picks a transfer
 * mechanism through Capability(), then enables the source, which posts a message that DAT_EVENT
 * later recognises. In memory mode Strip() hands out one strip per call; in file mode
 * DAT_SETUPFILEXFER must come first to give writeFile its path. DAT_PENDINGXFERS ends each image,
 * counting down and rewinding the strips.
 */
#pragma once
// Scanner sources for tests, for what SANE never sends: each source plays a
// script (its capabilities, one image's information and its memory strips, or
// the file it writes) and records the triplets it received. Installing the
// provider replaces SANE's devices; its sources post "transfer ready" as soon
// as they are enabled, or "close" when the script says the user cancelled.
#include "platform/twain/twainsource.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

struct FakeStrip {
    TW_UINT32 yOffset = 0;
    TW_UINT32 rows = 0;
    TW_UINT32 bytesPerRow = 0;
    TW_UINT16 compression = 0;
    // Its size alone decides how much Strip() copies and reports as written; rows and bytesPerRow
    // are passed on as they stand.
    std::vector<uint8_t> data; // rows * bytesPerRow bytes
    // The code the strip comes with; 0 means SUCCESS, or XFERDONE for the last strip.
    TW_UINT16 rc = 0;
};

struct FakeSourceScript {
    std::string product;
    bool fileTransfers = true;
    std::vector<TW_UINT16> formats {TWFF_TIFF, TWFF_JFIF, TWFF_BMP};
    bool knowsPixelFlavor = true;
    TW_UINT16 pixelFlavor = TWPF_CHOCOLATE;
    TW_IMAGEINFO info {};
    TW_PALETTE8 palette {};
    // Announced as both the largest and the preferred size. Strip() checks only the length of the
    // buffer the application really brings.
    TW_UINT32 maxBufSize = 65536;
    // One image's worth: each further image plays the same strips again.
    std::vector<FakeStrip> strips;
    // Images pending after each one (the count MSG_ENDXFER answers, then one less).
    int images = 1;
    // The user cancels the source's dialog instead of scanning.
    bool cancels = false;
    // File transfers: writes the file the application named; false fails the transfer.
    std::function<bool(const std::string& path, TW_UINT16 format)> writeFile;
};

class FakeTwainSource final : public platform::twain::Source {
public:
    // Keeps references, so the script and the log must outlive the source, and the provider's
    // sources vector must not grow or shrink while one is open.
    FakeTwainSource(FakeSourceScript& script, std::vector<std::string>& log) : s_(script), log_(log) {}

    TW_UINT16 Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override
    {
        // Logged before anything is checked, so refused triplets appear too.
        log_.push_back(std::to_string(group) + "/" + std::to_string(dat) + "/" + std::to_string(msg));
        // Handled ahead of the null test because TWAIN passes no data with a file transfer. It
        // succeeds only if the application chose TWSX_FILE and the script has a writeFile that
        // returns true.
        if (group == DG_IMAGE && dat == DAT_IMAGEFILEXFER)
            return mechanism_ == TWSX_FILE && s_.writeFile && s_.writeFile(file_.FileName, file_.Format)
                       ? TWRC_XFERDONE
                       : TWRC_FAILURE;
        if (!data)
            return TWRC_FAILURE;
        switch (dat) {
        case DAT_CAPABILITY:
            return Capability(msg, *static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE:
            if (msg == MSG_ENABLEDS) {
                // Each enabling starts the script over, so a source can scan again after a
                // finished or abandoned session.
                left_ = s_.images;
                strip_ = 0;
                platform::twain::PostSourceMessage(static_cast<TW_USERINTERFACE*>(data)->hParent, this,
                                                   s_.cancels ? MSG_CLOSEDSREQ : MSG_XFERREADY);
            }
            return TWRC_SUCCESS;
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            // A zero message means the event is not from this source, and TWRC_NOTDSEVENT leaves
            // it to the application.
            event->TWMessage = platform::twain::SourceMessageOf(event->pEvent, this);
            return event->TWMessage ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
        }
        case DAT_SETUPMEMXFER:
            *static_cast<TW_SETUPMEMXFER*>(data) = {1, s_.maxBufSize, s_.maxBufSize};
            return TWRC_SUCCESS;
        case DAT_IMAGEINFO:
            *static_cast<TW_IMAGEINFO*>(data) = s_.info;
            return TWRC_SUCCESS;
        case DAT_PALETTE8:
            *static_cast<TW_PALETTE8*>(data) = s_.palette;
            return TWRC_SUCCESS;
        case DAT_IMAGEMEMXFER:
            return Strip(*static_cast<TW_IMAGEMEMXFER*>(data));
        case DAT_SETUPFILEXFER:
            // Kept for the later DAT_IMAGEFILEXFER, whose format comes from here and not from
            // ICAP_IMAGEFILEFORMAT.
            file_ = *static_cast<TW_SETUPFILEXFER*>(data);
            return TWRC_SUCCESS;
        case DAT_PENDINGXFERS: {
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            // With images = 3 the successive MSG_ENDXFER calls answer 2, 1, 0. The floor at 0
            // matters because Count is unsigned: -1 would read as 65535 images to come.
            left_ = msg == MSG_RESET ? 0 : std::max(0, left_ - 1);
            strip_ = 0;
            pending->Count = TW_UINT16(left_);
            return TWRC_SUCCESS;
        }
        default:
            return TWRC_FAILURE;
        }
    }

private:
    // MSG_SET accepts only what the script offers and a refusal keeps the earlier choice; other
    // messages answer the current value.
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY& cap)
    {
        TW_UINT32 value = 0;
        if (msg == MSG_SET) {
            platform::twain::ReadOneValue(cap, value);
            // Memory transfer is always accepted, file transfer only when the script allows it.
            if (cap.Cap == ICAP_XFERMECH && (value == TWSX_MEMORY || (value == TWSX_FILE && s_.fileTransfers))) {
                mechanism_ = TW_UINT16(value);
                return TWRC_SUCCESS;
            }
            if (cap.Cap == ICAP_IMAGEFILEFORMAT &&
                std::find(s_.formats.begin(), s_.formats.end(), value) != s_.formats.end()) {
                format_ = TW_UINT16(value);
                return TWRC_SUCCESS;
            }
            return TWRC_FAILURE;
        }
        // An empty formats list or a false knowsPixelFlavor makes the source fail the query, as
        // one that lacks the capability would.
        if (cap.Cap == ICAP_XFERMECH)
            value = mechanism_;
        else if (cap.Cap == ICAP_IMAGEFILEFORMAT && !s_.formats.empty())
            value = format_;
        else if (cap.Cap == ICAP_PIXELFLAVOR && s_.knowsPixelFlavor)
            value = s_.pixelFlavor;
        else
            return TWRC_FAILURE;
        cap.ConType = TWON_ONEVALUE;
        // The container passes to the application, which by TWAIN's rules frees it.
        cap.hContainer = platform::twain::MakeOneValue(TWTY_UINT16, value);
        return TWRC_SUCCESS;
    }

    TW_UINT16 Strip(TW_IMAGEMEMXFER& out)
    {
        if (strip_ >= s_.strips.size())
            return TWRC_FAILURE;
        // strip_ now counts this strip as well, which is why the test for the last one compares it
        // with the size: of three strips, the third gives TWRC_XFERDONE.
        const FakeStrip& strip = s_.strips[strip_++];
        // A strip is never cut to fit: a buffer shorter than its data fails the call with nothing
        // copied.
        if (strip.data.size() > out.Memory.Length)
            return TWRC_FAILURE;
        std::memcpy(out.Memory.TheMem, strip.data.data(), strip.data.size());
        out.Compression = strip.compression;
        out.BytesPerRow = strip.bytesPerRow;
        out.Columns = TW_UINT32(s_.info.ImageWidth);
        out.Rows = strip.rows;
        out.XOffset = 0;
        out.YOffset = strip.yOffset;
        out.BytesWritten = TW_UINT32(strip.data.size());
        // A scripted code comes after the data and fields are filled in, and on the last strip it
        // replaces TWRC_XFERDONE.
        if (strip.rc != 0)
            return strip.rc;
        return strip_ == s_.strips.size() ? TWRC_XFERDONE : TWRC_SUCCESS;
    }

    FakeSourceScript& s_;
    std::vector<std::string>& log_;
    TW_UINT16 mechanism_ = TWSX_MEMORY;
    TW_UINT16 format_ = TWFF_TIFF;
    TW_SETUPFILEXFER file_ {};
    int left_ = 0;
    std::size_t strip_ = 0;
};

// Installs itself as the source provider for its lifetime.
class FakeTwainProvider final : public platform::twain::SourceProvider {
public:
    FakeTwainProvider() { platform::twain::SetSourceProvider(this); }
    ~FakeTwainProvider() override { platform::twain::SetSourceProvider(nullptr); }
    FakeTwainProvider(const FakeTwainProvider&) = delete;
    FakeTwainProvider& operator=(const FakeTwainProvider&) = delete;

    bool Start() override { return starts; }
    void Stop() override {}
    // Keeps the order of sources, so a position in this list is the index Open() expects.
    std::vector<TW_IDENTITY> List() override
    {
        std::vector<TW_IDENTITY> list;
        for (const FakeSourceScript& s : sources)
            list.push_back(platform::twain::MakeIdentity("Fake", "Fake", s.product));
        return list;
    }
    // Goes by index alone and ignores the identity; index must be below sources.size().
    std::unique_ptr<platform::twain::Source> Open(std::size_t index, const TW_IDENTITY&) override
    {
        opened.push_back(sources[index].product);
        return std::make_unique<FakeTwainSource>(sources[index], log);
    }

    bool starts = true;
    std::vector<FakeSourceScript> sources;
    std::vector<std::string> opened;
    std::vector<std::string> log; // "group/dat/msg" of every triplet the sources received
};

} // namespace zvtest
