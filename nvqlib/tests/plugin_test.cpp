// A small image host that loads libnvq.so as a file-format plug-in and drives
// its selectors: write, filter, read, estimate and about.
#include "pluginhost.h"

#include "nvqformat.h"
#include "nvqordinals.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Entry = void (*)(std::int16_t, FormatRecord*, std::intptr_t*, std::int16_t*);
using SetUi = void (*)(const NvqPluginUi*);

// Finds the plug-in beside the test binary, whatever the working directory is. If the link can't
// be read, path is empty, find_last_of gives npos, npos + 1 wraps to 0, and the bare name
// "libnvq.so" is left for dlopen's own search.
std::string LibraryPath()
{
    char self[4096] = {};
    // readlink writes no terminator, so its return value is the only record of the length.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? std::size_t(n) : 0);
    return path.substr(0, path.find_last_of('/') + 1) + "libnvq.so";
}

// The host's picture: three planes of rows x columns bytes.
struct HostPicture {
    int rows = 0, columns = 0;
    std::vector<std::uint8_t> planes[3];
};

// What the host's procedures see of the current exchange.
struct Host {
    FormatRecord record{};
    HostPicture picture;
    bool writing = false;
    // A negative value never aborts; a value n lets n rows through and refuses the next one.
    int abortAfter = -1;
    int advances = 0;
    std::vector<std::int32_t> progress;
    std::vector<std::string> messages;
    std::vector<std::string> about;
};
// The record's procedures take no context argument, so they reach the running test's state through
// this pointer. It is set in SetUp and cleared in TearDown; calling them outside that span would
// dereference null.
Host* host = nullptr;

// Hands over one row: into the plug-in's buffer when saving, out of it when opening.
std::int16_t AdvanceState()
{
    FormatRecord& r = host->record;
    // Tested before the row is counted or copied: with abortAfter at 3, rows 0 to 2 are exchanged
    // and the fourth call returns 1 without touching the picture.
    if (host->abortAfter >= 0 && host->advances >= host->abortAfter)
        return 1;
    ++host->advances;
    auto* buffer = static_cast<std::uint8_t*>(r.data);
    // The record names one row of one plane: loPlane picks the plane and theRect.top the row. A
    // full row of columns bytes is then moved, so the planes must already have their final size.
    std::uint8_t* row = host->picture.planes[r.loPlane].data() + std::size_t(r.theRect.top) * host->picture.columns;
    if (host->writing)
        std::memcpy(buffer, row, host->picture.columns);
    else
        std::memcpy(row, buffer, host->picture.columns);
    return 0;
}

// The total is fixed at two steps for each row of each of the three planes, so 80 rows give 480.
void Progress(std::int32_t done, std::int32_t total)
{
    host->progress.push_back(done);
    EXPECT_EQ(total, 6 * host->picture.rows);
}

// Loads the plug-in afresh for each test and plays the host around it: state holds the record
// passed to the entry point and what the callbacks collected. A test fills the record through
// Picture and OpenFile, then sends selectors with Call.
class PluginHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        entry = reinterpret_cast<Entry>(::dlsym(library, "NVQ_AdobeEntry"));
        auto setUi = reinterpret_cast<SetUi>(::dlsym(library, "NVQ_SetPluginUi"));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(setUi, nullptr);
        // Must be set before any selector runs, since the callbacks installed below write through
        // it.
        host = &state;
        // The lambdas capture nothing so that they convert to plain function pointers, which is
        // why they use the global host rather than this.
        NvqPluginUi ui{[](const char* const* lines, int count, void*) {
                           for (int i = 0; i < count; ++i)
                               host->about.push_back(lines[i]);
                       },
                       [](const char* text, const char* caption, void*) {
                           host->messages.push_back(std::string(caption) + ": " + text);
                       },
                       nullptr};
        setUi(&ui);
        state.record.advanceState = AdvanceState;
        state.record.progressProc = Progress;
    }
    // Runs even when SetUp stopped at a failed assertion, so both the descriptor and the library
    // handle may still be unset.
    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
        host = nullptr;
        if (library)
            ::dlclose(library);
    }

    // The preset shows whether a selector wrote a result at all: if 12345 comes back, the plug-in
    // left the value alone, which a plain zero could not tell apart from kPluginNoError.
    std::int16_t Call(std::int16_t selector, std::int16_t preset = 12345)
    {
        std::int16_t result = preset;
        entry(selector, &state.record, nullptr, &result);
        return result;
    }

    // Replaces the fixture's one open file and hands its descriptor to the plug-in as dataFork.
    // The fixture owns the descriptor and closes it here or in TearDown.
    void OpenFile(const std::string& path, int flags)
    {
        if (fd >= 0)
            ::close(fd);
        fd = ::open(path.c_str(), flags, 0644);
        ASSERT_GE(fd, 0);
        state.record.dataFork = fd;
    }

    // Fills the three planes with a smooth ramp and describes them in the record. For 80 x 100 the
    // largest value is 120 + 49 + 79 = 248, so no byte wraps and the picture has no hard edges to
    // spoil the later quality check.
    void Picture(int rows, int columns)
    {
        state.picture.rows = rows;
        state.picture.columns = columns;
        for (int p = 0; p < 3; ++p) {
            state.picture.planes[p].resize(std::size_t(rows) * columns);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    state.picture.planes[p][y * columns + x] = std::uint8_t((p + 1) * 40 + x / 2 + y);
        }
        state.record.imageMode = kPluginModeRGB;
        // The point holds the vertical size first, so rows come before columns.
        state.record.imageSize = PluginPoint{std::int16_t(rows), std::int16_t(columns)};
        state.record.depth = 8;
        state.record.planes = 3;
        // The resolution is 16.16 fixed point, with the whole pixels per inch in the upper half.
        state.record.imageHRes = state.record.imageVRes = 72 << 16;
    }

    void* library = nullptr;
    Entry entry = nullptr;
    Host state;
    int fd = -1;
};

} // namespace

// Saves a picture through the write selectors, checks the file with CNvqFormat, then reads it back
// through the filter and read selectors and compares the pixels.
TEST_F(PluginHost, RoundTripsAPicture)
{
    std::string path = zvtest::TestHome() + "plugin.nvq";
    Picture(80, 100);
    // Kept apart because state is replaced by a blank Host before the file is read back.
    HostPicture original = state.picture;
    OpenFile(path, O_RDWR | O_CREAT | O_TRUNC);
    state.writing = true;
    EXPECT_EQ(Call(kSelectorWritePrepare), 12345);
    EXPECT_EQ(state.record.maxData, 0);
    EXPECT_EQ(Call(kSelectorWriteStart), kPluginNoError);
    // One advance for each row of each plane, 240 in all.
    EXPECT_EQ(state.advances, 3 * 80);
    EXPECT_EQ(Call(kSelectorWriteFinish), 12345);
    {
        CNvqFormat saved(path.c_str(), 0);
        EXPECT_EQ(saved.WhichThumbnailsStored(), 0u);
        BitmapInfo* header = nullptr;
        ASSERT_TRUE(saved.GetHeader(header));
        // 72 pixels per inch are 72 / 0.0254 = 2834.6 pixels per metre, rounded up.
        EXPECT_EQ(header->bmiHeader.biXPelsPerMeter, 2835); // 72 pixels per inch
        CNvqFormat::Free(header);
    }

    // Open it again as the host does.
    state = Host{};
    // The blank record has lost its callbacks, so they are installed again before the next
    // selector.
    state.record.advanceState = AdvanceState;
    state.record.progressProc = Progress;
    PluginFileSpec spec{};
    // The name is a length-prefixed string: byte 0 holds the length, so the path may have at most
    // 255 bytes, and no terminator is needed.
    spec.name[0] = static_cast<unsigned char>(path.size());
    std::memcpy(spec.name + 1, path.data(), path.size());
    state.record.fileSpec = &spec;
    EXPECT_EQ(Call(kSelectorFilterFile), kPluginNoError);
    OpenFile(path, O_RDONLY);
    EXPECT_EQ(Call(kSelectorReadPrepare), 12345);
    EXPECT_EQ(Call(kSelectorReadStart), kPluginNoError);
    EXPECT_EQ(state.record.imageSize.v, 80);
    EXPECT_EQ(state.record.imageSize.h, 100);
    EXPECT_EQ(state.record.planes, 3);
    // The host can size its planes only after the start selector has reported the dimensions, and
    // must do so before the continue selector delivers rows into them.
    state.picture.rows = 80;
    state.picture.columns = 100;
    for (auto& plane : state.picture.planes)
        plane.assign(80 * 100, 0);
    EXPECT_EQ(Call(kSelectorReadContinue), kPluginNoError);
    EXPECT_EQ(Call(kSelectorReadFinish), 12345);
    double sum = 0;
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = 0; i < original.planes[p].size(); ++i) {
            double d = double(original.planes[p][i]) - state.picture.planes[p][i];
            sum += d * d;
        }
    // The coding is lossy, so the test asks for a PSNR above 30 dB. With 65025 = 255 * 255, that
    // means a mean squared error below about 65.
    EXPECT_GT(10 * std::log10(65025 / (sum / (3.0 * 80 * 100))), 30.0);
    // Progress: the decode fills the first half, the rows the second.
    ASSERT_FALSE(state.progress.empty());
    EXPECT_EQ(state.progress.front(), 0);
    // The last step reported is 479 of 480: progress counts from zero and stops one short of the
    // total.
    EXPECT_EQ(state.progress.back(), 6 * 80 - 1);
    EXPECT_TRUE(std::is_sorted(state.progress.begin(), state.progress.end()));
}

TEST_F(PluginHost, EstimateSelectorsAndAbout)
{
    Picture(80, 100);
    EXPECT_EQ(Call(kSelectorEstimateStart), kPluginNoError);
    // 8000 pixels at 9/8 byte each, plus 16, give 9016. The large picture below follows the same
    // sum: 1073676289 * 9 / 8 + 16 = 1207885841, rounded down.
    EXPECT_EQ(state.record.minDataBytes, 9016);
    EXPECT_EQ(state.record.maxDataBytes, 9016);
    // 32767 x 32767 overflows 32-bit arithmetic on the way.
    state.record.imageSize = PluginPoint{32767, 32767};
    Call(kSelectorEstimateStart);
    EXPECT_EQ(state.record.minDataBytes, 1207885841);
    // These selectors succeed without writing a result. A second preset, 777, shows that the value
    // really is the caller's own.
    for (std::int16_t selector : {4, 7, 8, 11, 12, 15, 16})
        EXPECT_EQ(Call(selector, 777), 777);
    EXPECT_EQ(Call(18), kPluginBadParameters);
    EXPECT_EQ(Call(-1), kPluginBadParameters);
    Call(kSelectorAbout);
    ASSERT_EQ(state.about.size(), 4u);
    EXPECT_EQ(state.about[0], "Norvale Prismark File Format Plug-in");
}

// Covers the refusals: a depth other than 8 bits, a host abort during saving, a file that can't be
// opened, and an empty file. Each has to come back as its own result code.
TEST_F(PluginHost, RefusesWhatItCannotSaveOrOpen)
{
    std::string path = zvtest::TestHome() + "deep.nvq";
    Picture(10, 10);
    state.record.depth = 16;
    OpenFile(path, O_RDWR | O_CREAT | O_TRUNC);
    state.writing = true;
    EXPECT_EQ(Call(kSelectorWriteStart), kPluginWriteError);
    ASSERT_EQ(state.messages.size(), 1u);
    EXPECT_EQ(state.messages[0], "Norvale Prismark Format Reader: Norvale Prismark files must be 24-bit images.");
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 0); // nothing written
    // The host aborts while the rows are gathered.
    state.record.depth = 8;
    // The limit is compared with advances, which is not reset between the two write calls.
    state.abortAfter = 3;
    EXPECT_EQ(Call(kSelectorWriteStart), kPluginWriteError);

    std::string missing = zvtest::TestHome() + "missing.nvq";
    PluginFileSpec spec{};
    spec.name[0] = static_cast<unsigned char>(missing.size());
    std::memcpy(spec.name + 1, missing.data(), missing.size());
    // The filter selector gets the file by name through fileSpec, not through dataFork, so no
    // descriptor is opened for it.
    state.record.fileSpec = &spec;
    EXPECT_EQ(Call(kSelectorFilterFile), kPluginCannotOpenFile);
    OpenFile(zvtest::TestHome() + "empty", O_RDWR | O_CREAT | O_TRUNC);
    EXPECT_EQ(Call(kSelectorReadStart), kPluginReadError);
}

TEST_F(PluginHost, QuarterTurnedPictureOpensTurned)
{
    std::string path = zvtest::TestHome() + "turned.nvq";
    {
        // A 40-byte header followed by 8 rows of 4 pixels. Each row takes 4 * 3 = 12 bytes,
        // already a multiple of four, so it needs no padding.
        std::vector<std::uint8_t> dib(40 + 12 * 8);
        auto* header = reinterpret_cast<BitmapInfo*>(dib.data());
        header->bmiHeader = BitmapInfoHeader{40, 4, 8, 1, 24, 0, 0, 0, 0, 0, 0};
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(header, dib.data() + 40, nullptr, nullptr, 0, 75, 0, 0);
        // The stored picture is 4 wide and 8 high; after the quarter turn the plug-in must report
        // 4 rows of 8 columns. The inner scope destroys the writer before the file is opened for
        // reading.
        picture.AddRotation(90);
    }
    OpenFile(path, O_RDONLY);
    EXPECT_EQ(Call(kSelectorReadStart), kPluginNoError);
    EXPECT_EQ(state.record.imageSize.v, 4);
    EXPECT_EQ(state.record.imageSize.h, 8);
}

// Walks the export table and looks up each entry marked as a symbol. Entries without one are
// skipped, and the count of 38 catches an entry that silently loses its mark.
TEST(NvqExports, EveryOrdinalsSymbolResolvesByName)
{
    void* library = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    int symbols = 0;
    for (const nvq::NvqExport& e : nvq::kNvqExports) {
        if (!e.symbol)
            continue;
        ++symbols;
        EXPECT_NE(::dlsym(library, e.name), nullptr) << e.ordinal << " " << e.name;
    }
    EXPECT_EQ(symbols, 38);
    EXPECT_STREQ(nvq::NvqExportName(31), "JP_CompressExt");
    EXPECT_EQ(nvq::NvqExportName(99), nullptr);
    ::dlclose(library);
}
