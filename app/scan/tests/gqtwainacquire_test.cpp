// The acquisition against scripted sources: source selection, memory strips
// (overlaps, 1-bit senses, refusals), file formats and their fallback.
#include "gqtwainacquire.h"
#include "scantargetfile.h"
#include "scantesting.h"
#include "twainlink.h"

#include "platform/testing/faketwainsource.h"
#include "resources/quelvarstrings.h"

#include <QWidget>

#include <map>

namespace {

using zvtest::FakeSourceScript;
using zvtest::FakeStrip;

// The window a source posts to: hands every event to the acquisition first.
class EventWindow : public QWidget {
protected:
    // An event that belongs to the source stops here; the widget handles it only when
    // FilterMessage returns false.
    bool event(QEvent* e) override { return GQTwainAcquire::FilterMessage(e, this) || QWidget::event(e); }
};

// A receiver that accepts everything unless refuse is set and records each call, so tests can
// compare what arrived and in which state it ended.
class RecordingAcquire : public GQTwainAcquire {
public:
    // Depth and width are remembered because PutRows needs them to know how many bytes of a row
    // are pixels.
    int16_t BeginImage(int16_t width, int16_t height, int16_t, int16_t, int16_t bits, const TW_PALETTE8*) override
    {
        bits_ = bits;
        width_ = width;
        began.push_back(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits));
        return refuse ? -1 : 0;
    }
    int16_t BeginTransfers() override { return 0; }
    int16_t EndTransfers() override
    {
        ++ends;
        return 0;
    }
    int16_t EndImage() override
    {
        // Taken at the moment of the call: 1 for a complete image, -2 for a failed one.
        states.push_back(TransferState());
        return 0;
    }
    int16_t PutRows(const uint8_t* row, int16_t first, int16_t, int16_t count, int16_t) override
    {
        // Sixteen 1-bit pixels give 2 bytes and sixteen 8-bit pixels give 16, so the padding of a
        // buffer row is not recorded.
        const std::size_t bytes = bits_ == 1 ? (std::size_t(width_) + 7) / 8 : std::size_t(width_) * (bits_ / 8);
        // Appending instead of overwriting lets a row that was passed twice show up as two
        // entries.
        rows[first].push_back(std::vector<uint8_t>(row, row + bytes));
        EXPECT_EQ(count, 1);
        return 0;
    }
    int16_t GetFileSpec(GQFileSpec*& spec, int16_t code) override
    {
        codes.push_back(code);
        // The acquisition deletes the spec, so a new one is made per call. The path can stay the
        // same because the tests count files and do not read them.
        spec = new GQFileSpec(GQString((platform::CacheFolder() + "scan.out").c_str()));
        return 0;
    }
    int16_t OnFileDone() override
    {
        ++files;
        return 0;
    }

    bool refuse = false;
    std::vector<std::string> began;
    std::vector<int16_t> states;
    std::map<int, std::vector<std::vector<uint8_t>>> rows; // every row passed, by number
    std::vector<int16_t> codes;
    int files = 0;
    int ends = 0;

private:
    int bits_ = 8;
    int width_ = 0;
};

// Fills in the fields the tests vary and leaves the rest zero.
TW_IMAGEINFO Info(int width, int height, int bits, TW_INT16 type)
{
    TW_IMAGEINFO info {};
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = bits == 24 ? 3 : 1;
    info.BitsPerPixel = TW_INT16(bits);
    info.PixelType = type;
    return info;
}

// Gives every row its own value: Strip(2, 2, 16, 3) covers rows 2 and 3, filled with 3 and 4. A
// row delivered under the wrong number is therefore noticed.
FakeStrip Strip(TW_UINT32 y, TW_UINT32 rows, TW_UINT32 bytesPerRow, uint8_t first)
{
    FakeStrip s {y, rows, bytesPerRow, 0, {}, 0};
    for (TW_UINT32 r = 0; r < rows; ++r)
        s.data.insert(s.data.end(), bytesPerRow, uint8_t(first + r));
    return s;
}

// Holds one provider, window and receiver per test. Members are destroyed in reverse order, so the
// receiver goes before the window and the provider it works with.
class AcquireTest : public scantest::ScanTest {
protected:
    // Runs one acquisition from the fake source "Fake" and waits until TWAIN is closed again.
    void Run(const FakeSourceScript& script, bool fileMode = false, int16_t preferred = 0)
    {
        provider.sources = {script};
        // Renames the copy, so scripts need no product name and the selection below still finds
        // them.
        provider.sources[0].product = "Fake";
        acquire.Initialise(&window, "Quelvar");
        TwainSelectSourceByName("Fake");
        acquire.SetFileMode(fileMode);
        acquire.SetPreferredFormat(preferred);
        // True asks for closing after the transfer; without that, the wait for the manager to
        // close would not end.
        ASSERT_TRUE(acquire.Acquire(true));
        ASSERT_TRUE(WaitFor([] { return !TwainIsSourceManagerOpen(); }));
    }

    zvtest::FakeTwainProvider provider;
    EventWindow window;
    RecordingAcquire acquire;
};

// Selection compares beginnings and takes the first match in the manager's order, so a complete
// match further down does not win.
TEST_F(AcquireTest, SourcesAreSelectedByTheFirstNameTheyBeginWith)
{
    provider.sources.resize(3);
    provider.sources[0].product = "Flatbed Pro";
    provider.sources[1].product = "Flatbed";
    provider.sources[2].product = "Camera";
    acquire.Initialise(&window, "Quelvar");
    std::vector<std::string> names;
    TwainEnumerateSources(names);
    EXPECT_EQ(names, (std::vector<std::string> {"Flatbed Pro", "Flatbed", "Camera"}));
    struct Case {
        const char* name;
        const char* selected; // null: not found
    };
    // "Flatbed" finds "Flatbed Pro" because it is listed first. The empty name begins every
    // product name and so takes the first source.
    const Case cases[] = {{"Flatbed", "Flatbed Pro"}, {"", "Flatbed Pro"}, {"Cam", "Camera"}, {"Scanner", nullptr}};
    for (const Case& c : cases) {
        // Clears the earlier choice, so that an unsuccessful search cannot pass with the name left
        // by the previous case.
        TwainSelectedSource() = {};
        messages.shown.clear();
        // The result is true even for a name that is not found, so success has to be judged by the
        // selected identity and the messages.
        EXPECT_TRUE(TwainSelectSourceByName(c.name)) << "the manager's close answers";
        EXPECT_FALSE(TwainIsSourceManagerOpen());
        if (c.selected) {
            EXPECT_STREQ(TwainSelectedSource().ProductName, c.selected) << c.name;
            EXPECT_TRUE(messages.shown.empty()) << c.name;
        } else {
            EXPECT_STREQ(TwainSelectedSource().ProductName, "");
            EXPECT_EQ(MessageIds(), std::vector<unsigned> {quelvarstrings::kScannerNotFound}) << c.name;
        }
    }
}

// With a manager that does not start, the list stays empty although a source exists.
TEST_F(AcquireTest, AManagerThatCannotOpenListsNothingAndSaysSo)
{
    provider.starts = false;
    provider.sources.resize(1);
    acquire.Initialise(&window, "Quelvar");
    std::vector<std::string> names;
    TwainEnumerateSources(names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(TwainIsSourceManagerOpen());
    const unsigned servicesFailed = quelvarstrings::kScanServicesFailed;
    // Initialising and listing together show the same message twice.
    EXPECT_EQ(MessageIds(), (std::vector<unsigned> {servicesFailed, servicesFailed}));
}

// Runs strips of different shapes and faults through one receiver and compares rows, final state,
// messages and clean-up.
TEST_F(AcquireTest, MemoryStripsReachTheReceiverRowByRowOnce)
{
    struct Case {
        const char* what;
        FakeSourceScript script;
        std::map<int, std::vector<uint8_t>> rows; // expected first bytes of each row, each passed once
        int16_t state;
        std::vector<unsigned> messages;
    };
    // Images of 16 by 4 pixels at 8 bits, so a strip row of 16 bytes has no padding.
    auto gray = [](std::vector<FakeStrip> strips) {
        FakeSourceScript s;
        s.info = Info(16, 4, 8, TWPT_GRAY);
        s.strips = std::move(strips);
        return s;
    };
    auto bilevel = [](bool knowsFlavor, TW_UINT16 flavor) {
        FakeSourceScript s;
        s.info = Info(16, 2, 1, TWPT_BW);
        s.knowsPixelFlavor = knowsFlavor;
        s.pixelFlavor = flavor;
        // The two rows are filled with F0 and F1, which makes an inverted row easy to tell from an
        // unchanged one.
        s.strips = {Strip(0, 2, 4, 0xF0)}; // rows of 4 bytes, 2 of them pixels
        return s;
    };
    FakeSourceScript compressed = gray({Strip(0, 4, 16, 1)});
    compressed.strips[0].compression = 1;
    // The first strip succeeds, so its two rows reach the receiver before the image fails on the
    // second.
    FakeSourceScript failing = gray({Strip(0, 2, 16, 1), Strip(2, 2, 16, 3)});
    failing.strips[1].rc = TWRC_FAILURE;
    FakeSourceScript cmyPalette = gray({Strip(0, 4, 16, 1)});
    cmyPalette.info.PixelType = TWPT_PALETTE;
    cmyPalette.palette.PaletteType = TWPA_CMY;
    FakeSourceScript fourBitPalette = gray({Strip(0, 4, 16, 1)});
    fourBitPalette.info.PixelType = TWPT_PALETTE;
    fourBitPalette.info.BitsPerPixel = 4;

    // In the overlap case the second strip brings 9, 10 and 11 for rows 1 to 3; row 1 has already
    // been passed, so only 10 and 11 arrive. A strip running past row 3 loses its surplus row.
    // Vanilla bits are inverted, F0 to 0F and F1 to 0E; an unknown flavour is treated like
    // chocolate. Compressed strips and the two palette cases fail without passing a row.
    Case cases[] = {
        {"strips in order", gray({Strip(0, 2, 16, 1), Strip(2, 2, 16, 3)}), {{0, {1}}, {1, {2}}, {2, {3}}, {3, {4}}}, 1, {}},
        {"an overlapping strip", gray({Strip(0, 2, 16, 1), Strip(1, 3, 16, 9)}), {{0, {1}}, {1, {2}}, {2, {10}}, {3, {11}}}, 1, {}},
        {"rows past the end", gray({Strip(0, 3, 16, 1), Strip(3, 2, 16, 7)}), {{0, {1}}, {1, {2}}, {2, {3}}, {3, {7}}}, 1, {}},
        {"vanilla 1-bit", bilevel(true, TWPF_VANILLA), {{0, {0x0F, 0x0F}}, {1, {0x0E, 0x0E}}}, 1, {}},
        {"chocolate 1-bit", bilevel(true, TWPF_CHOCOLATE), {{0, {0xF0, 0xF0}}, {1, {0xF1, 0xF1}}}, 1, {}},
        {"1-bit, flavour unknown", bilevel(false, 0), {{0, {0xF0, 0xF0}}, {1, {0xF1, 0xF1}}}, 1, {}},
        {"a compressed strip", compressed, {}, -2, {quelvarstrings::kPictureNotCompleted}},
        {"a failing strip", failing, {{0, {1}}, {1, {2}}}, -2, {quelvarstrings::kPictureNotCompleted}},
        {"CMY palette rows", cmyPalette, {}, -2, {18040}},
        {"a 4-bit palette", fourBitPalette, {}, -2, {18041}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The receiver and provider serve all cases, so their records are emptied before each run.
        provider.log.clear();
        acquire.rows.clear();
        acquire.states.clear();
        messages.shown.clear();
        Run(c.script);
        std::map<int, std::vector<uint8_t>> seen;
        for (const auto& [row, passes] : acquire.rows) {
            EXPECT_EQ(passes.size(), 1u) << "row " << row;
            // Compares as many leading bytes as the case lists. A row that was not expected
            // contributes one byte, so it still makes the maps differ.
            seen[row] = {passes[0].begin(), passes[0].begin() + std::ptrdiff_t(c.rows.count(row) ? c.rows[row].size() : 1)};
        }
        EXPECT_EQ(seen, c.rows);
        // EndImage runs once for a failed image too, and the state tells the receiver which it
        // was.
        EXPECT_EQ(acquire.states, std::vector<int16_t> {c.state});
        EXPECT_EQ(MessageIds(), c.messages);
        EXPECT_EQ(acquire.ends, 1) << "the end routine runs once";
        acquire.ends = 0;
        // The log was cleared for this case, so the entry can only come from this run. It must be
        // there after a failure and absent after a complete image, where a reset would discard
        // images still waiting.
        const bool reset = std::find(provider.log.begin(), provider.log.end(), "1/5/7") != provider.log.end();
        EXPECT_EQ(reset, c.state == -2) << "a failed image drops the pending ones";
    }
}

// Rows are rounded up to four bytes, and the buffer is the largest whole number of rows within
// both the source's limit and 65536 bytes, but at least one row.
TEST_F(AcquireTest, ABufferHoldsWholeRowsHoweverLong)
{
    struct Case {
        int bits;
        int width;
        TW_UINT32 maxBufSize;
        std::size_t rowBytes;
        std::size_t bufferBytes;
    };
    // For 2731 pixels, 8193 bytes round up to 8196; seven such rows fit into 65536, giving 57372.
    // The 65544 bits of that row would not fit into 16 bits. Nine 1-bit pixels need 2 bytes and
    // take 4.
    const Case cases[] = {
        {24, 4724, 65536, 14172, 56688},  // 600 dpi, 200 mm: four rows
        {24, 2731, 65536, 8196, 57372},   // past 16-bit arithmetic
        {24, 30000, 65536, 90000, 90000}, // a row beyond 64 KB: one row
        {8, 100, 300, 100, 300},          // the source's limit
        {8, 1000, 500, 1000, 1000},       // a limit below one row: one row all the same
        {1, 9, 65536, 4, 65536},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GQTwainAcquire::BufferRowBytes(c.bits, c.width), c.rowBytes) << c.width;
        EXPECT_EQ(GQTwainAcquire::BufferBytes(c.rowBytes, c.maxBufSize), c.bufferBytes) << c.width;
    }
}

// Checks which format is settled on and when the acquisition falls back to a memory transfer.
TEST_F(AcquireTest, FileTransfersUseThePreferredFormatOrTheFirstTheSourceTakes)
{
    struct Case {
        const char* what;
        bool fileTransfers;
        std::vector<TW_UINT16> formats;
        int16_t preferred;
        int written;       // TWAIN format of the file written; -1 for a memory transfer
        int16_t code;      // the code GetFileSpec was asked for
        std::vector<unsigned> messages;
    };
    // When the preferred format is not offered, the program's own order decides: a source listing
    // BMP before JPEG still gets JPEG. An empty list shows a message before the memory transfer,
    // while a source without file transfers goes to memory silently.
    const Case cases[] = {
        {"preferred JPEG", true, {TWFF_TIFF, TWFF_JFIF, TWFF_BMP}, 11, TWFF_JFIF, 11, {}},
        {"preferred BMP", true, {TWFF_TIFF, TWFF_JFIF, TWFF_BMP}, 7, TWFF_BMP, 7, {}},
        {"TIFF refused: JPEG", true, {TWFF_BMP, TWFF_JFIF}, 0, TWFF_JFIF, 11, {}},
        {"only BMP", true, {TWFF_BMP}, 11, TWFF_BMP, 7, {}},
        {"no format to read: memory", true, {}, 11, -1, -1, {quelvarstrings::kScannerNotOpened}},
        {"no file transfers: memory", false, {TWFF_JFIF}, 11, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSourceScript script;
        script.fileTransfers = c.fileTransfers;
        script.formats = c.formats;
        script.info = Info(4, 1, 8, TWPT_GRAY);
        script.strips = {Strip(0, 1, 4, 1)};
        // Stays -1 when the source was never asked to write, which marks a memory transfer. Run
        // returns after TWAIN has closed, so the captured reference is still valid whenever the
        // source writes.
        int written = -1;
        script.writeFile = [&written](const std::string&, TW_UINT16 format) {
            written = format;
            return true;
        };
        acquire.codes.clear();
        acquire.rows.clear();
        messages.shown.clear();
        provider.opened.clear();
        Run(script, true, c.preferred);
        EXPECT_EQ(provider.opened.size(), 1u) << "one open serves the format query and the transfer";
        EXPECT_EQ(written, c.written);
        // The receiver is asked for a name once, with the format finally chosen and not the
        // preferred one.
        EXPECT_EQ(acquire.codes, c.code < 0 ? std::vector<int16_t> {} : std::vector<int16_t> {c.code});
        // The image is one row high, so a memory transfer leaves exactly one recorded row and a
        // file transfer none.
        EXPECT_EQ(acquire.rows.size(), c.written < 0 ? 1u : 0u);
        EXPECT_EQ(MessageIds(), c.messages);
    }
}

// A failure in the middle of a series ends it: files already written count, and those still
// pending are not requested.
TEST_F(AcquireTest, AFailedFileTransferDropsThePendingFilesAndReports)
{
    FakeSourceScript script;
    script.images = 3;
    int calls = 0;
    // The first call returns true and the second false, so a count of 2 at the end proves that the
    // third image was never tried.
    script.writeFile = [&calls](const std::string&, TW_UINT16) { return ++calls < 2; };
    Run(script, true, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(acquire.files, 1);
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {quelvarstrings::kScanFileNotFinished});
}

// Each finished file leads to the next pending one, and the source and manager are closed only
// after the last.
TEST_F(AcquireTest, EveryPendingImageArrivesThenTwainCloses)
{
    FakeSourceScript script;
    script.images = 3;
    script.writeFile = [](const std::string&, TW_UINT16) { return true; };
    Run(script, true, 0);
    EXPECT_EQ(acquire.files, 3);
    EXPECT_FALSE(TwainIsSourceOpen());
    EXPECT_FALSE(TwainIsSourceManagerOpen());
}

// Cancelling is not an error: no image begins and no message appears, but EndTransfers still runs
// once so the receiver can finish.
TEST_F(AcquireTest, ACancelledSourceDialogEndsWithoutPictures)
{
    FakeSourceScript script;
    script.cancels = true;
    Run(script);
    EXPECT_TRUE(acquire.began.empty());
    EXPECT_EQ(acquire.ends, 1);
    EXPECT_TRUE(messages.shown.empty());
}

// When BeginImage returns a value other than 0, the image counts as failed: no rows are passed,
// EndImage still reports -2, and the second pending image is not begun.
TEST_F(AcquireTest, ARefusedImageEndsTheTransfers)
{
    FakeSourceScript script;
    script.info = Info(4, 2, 8, TWPT_GRAY);
    script.images = 2;
    script.strips = {Strip(0, 2, 4, 1)};
    acquire.refuse = true;
    Run(script);
    EXPECT_EQ(acquire.began.size(), 1u);
    EXPECT_EQ(acquire.states, std::vector<int16_t> {-2});
    EXPECT_TRUE(acquire.rows.empty());
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {quelvarstrings::kPictureNotCompleted});
}

} // namespace
