// Scanning from SANE's test device through the panel and the device's own
// dialog, compared with what scanimage reads from the same device.
#include "ctwainpaneldlg.h"
#include "gqpaneltwainacquire.h"
#include "scantesting.h"
#include "twainlink.h"

#include "imagefiles/gqxbmpimagedocfile.h"
#include "imagefiles/gqxtiffimagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/runprogram.h"
#include "platform/twain/filewriters.h"
#include "platform/twain/saneoptions.h"
#include "platform/twain/sourcedialog.h"
#include "resources/quelvarstrings.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

// The test device's reading thread may still hold its buffer when a scan is
// cancelled after its last row; that is the device's own leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsane-test.so"; }

// The test device reads on a thread it cancels asynchronously: cancelled while
// it is still starting, it can die holding the allocator's lock, and the
// process then hangs at exit. A scan ended early (a jammed read comes at once)
// therefore waits for that thread to finish its few rows before the real
// sane_cancel, at most two seconds: by then a thread that has not ended is past
// its start and waits on its pipe, where cancelling it is safe.
namespace {
int g_threadsBeforeScan = 0;
int ThreadCount() { return int(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {})); }
template <typename F> F Real(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }
} // namespace

// How often SANE was initialised and left (it loads and unloads its backends each time).
namespace {
int g_inits = 0;
int g_exits = 0;
} // namespace

extern "C" SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback authorize)
{
    ++g_inits;
    return Real<SANE_Status (*)(SANE_Int*, SANE_Auth_Callback)>("sane_init")(version, authorize);
}

extern "C" void sane_exit()
{
    ++g_exits;
    Real<void (*)()>("sane_exit")();
}

extern "C" SANE_Status sane_start(SANE_Handle device)
{
    g_threadsBeforeScan = ThreadCount();
    return Real<SANE_Status (*)(SANE_Handle)>("sane_start")(device);
}

extern "C" void sane_cancel(SANE_Handle device)
{
    QElapsedTimer waited;
    waited.start();
    while (ThreadCount() > g_threadsBeforeScan && waited.elapsed() < 2000)
        usleep(1000);
    Real<void (*)(SANE_Handle)>("sane_cancel")(device);
}

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

struct Pnm {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The picture scanimage reads from test:0 with the same options.
Pnm ScanimageReference(const std::string& configDir, const Options& options)
{
    const std::string out = platform::CacheFolder() + "reference.pnm";
    std::vector<std::string> args {"-d", "test:0", "--format=pnm", "-o", out};
    // The area as scanimage takes it: corner, width and height.
    std::map<std::string, double> area {{"tl-x", 0}, {"tl-y", 0}, {"br-x", 80}, {"br-y", 100}};
    for (const auto& [name, value] : options) {
        if (area.count(name))
            area[name] = std::stod(value);
        else
            args.push_back("--" + name + "=" + value);
    }
    for (const auto& [flag, value] : {std::pair {"-l", area["tl-x"]}, {"-t", area["tl-y"]},
                                      {"-x", area["br-x"] - area["tl-x"]}, {"-y", area["br-y"] - area["tl-y"]}})
        args.insert(args.end(), {flag, std::to_string(value)});
    setenv("SANE_CONFIG_DIR", configDir.c_str(), 1);
    EXPECT_EQ(zvtest::RunProgram("/usr/bin/scanimage", args).exitCode, 0);
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&in] {
        int value = 0;
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
        in >> value;
        return value;
    };
    Pnm pnm;
    pnm.width = number();
    pnm.height = number();
    const int largest = magic != "P4" ? number() : 1;
    in.get();
    pnm.pixels.assign(std::istreambuf_iterator<char>(in), {});
    // scanimage writes every line whole, the pixels a device wastes at its end
    // included: keep the picture's part of each.
    const std::size_t sample = largest > 255 ? 2 : 1, samples = magic == "P6" ? 3 : 1;
    const std::size_t row = magic == "P4" ? (std::size_t(pnm.width) + 7) / 8 : std::size_t(pnm.width) * samples * sample;
    const std::size_t line = pnm.height > 0 ? pnm.pixels.size() / std::size_t(pnm.height) : row;
    if (line > row) {
        for (std::size_t y = 1; y < std::size_t(pnm.height); ++y)
            std::copy_n(pnm.pixels.begin() + std::ptrdiff_t(y * line), row, pnm.pixels.begin() + std::ptrdiff_t(y * row));
        pnm.pixels.resize(row * std::size_t(pnm.height));
    }
    return pnm;
}

class SaneScanTest : public scantest::ScanTest {
protected:
    SaneScanTest()
    {
        configDir = platform::CacheFolder() + "sane/";
        std::filesystem::create_directories(configDir);
        std::ofstream(configDir + "dll.conf") << "test\n";
        setenv("SANE_CONFIG_DIR", configDir.c_str(), 1);
        // Kept loaded, so its allocations keep their module's name.
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
    ~SaneScanTest() override { platform::twain::SetSaneOptionPresets({}); }

    // Picks test:0 and a format (empty: leaves the first), scans through the
    // device's dialog (which answered decides), and waits for the panel to unlock.
    void Scan(CTWAINPanelDlg& panel, const QString& format, bool answer = true, const char* shot = nullptr)
    {
        panel.SourceBox()->setCurrentIndex(1);
        ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }));
        if (!format.isEmpty())
            panel.FormatBox()->setCurrentText(format);
        panel.ScanButton()->click();
        platform::twain::SourceDialog* device = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (device = panel.findChild<platform::twain::SourceDialog*>()) && device->isVisible(); }));
        if (shot)
            Screenshot(device, shot);
        device->findChild<QPushButton*>(answer ? "sourceScan" : "sourceCancel")->click();
        ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }, 120000));
    }
    static void NoFileTransfers()
    {
        for (TW_UINT16 format : {TWFF_TIFF, TWFF_JFIF, TWFF_BMP})
            platform::twain::RegisterPictureWriter(format, {});
    }

    std::string configDir;
};

TEST_F(SaneScanTest, TheDevicesFollowTheFirstEntryWithUniqueNames)
{
    {
        CTWAINPanelDlg panel;
        QStringList items;
        for (int i = 0; i < panel.SourceBox()->count(); ++i)
            items << panel.SourceBox()->itemText(i);
        EXPECT_EQ(items, (QStringList {"<Select a source>", "frontend-tester", "frontend-tester #2"}));
    }
    std::ofstream(configDir + "dll.conf", std::ios::trunc) << "";
    CTWAINPanelDlg empty;
    EXPECT_EQ(empty.SourceBox()->count(), 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SaneScanTest, TheDevicesStayLoadedWhileThePanelIsOpen)
{
    platform::twain::SetSaneOptionPresets({{"resolution", "100"}, {"br-x", "20"}, {"br-y", "20"}});
    const int inits = g_inits, exits = g_exits;
    {
        CTWAINPanelDlg panel;
        for (int scan = 0; scan < 2; ++scan)
            Scan(panel, "*.jpg JPEG");
        EXPECT_EQ(shell.sheet.added.size(), 2u);
        EXPECT_FALSE(TwainIsSourceManagerOpen());
        EXPECT_EQ(g_inits - inits, 1) << "listing, the format query and both scans";
        EXPECT_EQ(g_exits - exits, 0);
    }
    EXPECT_EQ(g_exits - exits, 1) << "left when the panel closed";
}

struct PixelCase {
    const char* what;
    Options options;
    const char* format; // the file format chosen; empty: by memory
    int width;
    ColourMode mode;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.what; }

const Options kColour {{"mode", "Color"}, {"depth", "8"}, {"resolution", "600"}, {"tl-x", "0"}, {"tl-y", "0"},
                       {"br-x", "200"}, {"br-y", "3"}, {"test-picture", "Color pattern"}};

Options With(Options options, const std::string& name, const std::string& value)
{
    for (auto& option : options)
        if (option.first == name) {
            option.second = value;
            return options;
        }
    options.push_back({name, value});
    return options;
}

// One scan a process: the test device keeps state between sessions.
const Options kGray {{"mode", "Gray"}, {"depth", "8"}, {"resolution", "300"}, {"tl-x", "10"}, {"tl-y", "0"},
                     {"br-x", "60"}, {"br-y", "20"}, {"test-picture", "Color pattern"}};
// Read in pieces of 1000 bytes, which end inside rows, from lines that carry
// five wasted pixels at their end.
const Options kOddPieces {{"mode", "Color"}, {"depth", "8"}, {"resolution", "300"}, {"tl-x", "10"},
                          {"tl-y", "0"}, {"br-x", "60"}, {"br-y", "20"}, {"test-picture", "Color pattern"},
                          {"read-limit", "yes"}, {"read-limit-size", "1000"}, {"ppl-loss", "5"}};
const Options kOneBitBlack {{"mode", "Gray"}, {"depth", "1"}, {"resolution", "100"}, {"br-x", "30"}, {"br-y", "10"},
                            {"test-picture", "Solid black"}};

// One scan a process: the test device keeps state between sessions. TIFF
// files are written as the rows arrive, BMP files (bottom up) from a whole picture.
const PixelCase kPixelCases[] = {
    {"ColourByMemory", kColour, "", 4724, ModeRGB},
    {"ColourByTiffFile", kColour, "*.tif TIFF", 4724, ModeRGB},
    {"SixteenBitColour", With(kColour, "depth", "16"), "", 4724, ModeRGB},
    {"ThreePasses", With(kColour, "three-pass", "yes"), "", 4724, ModeRGB},
    {"Gray", kGray, "", 590, ModeGray},
    {"GrayByBmpFile", kGray, "*.bmp Bitmap", 590, ModeGray},
    {"ColourInOddPieces", kOddPieces, "", 585, ModeRGB},
    {"OneBitSolidBlack", kOneBitBlack, "", 118, ModeBilevel},
    {"OneBitSolidBlackByTiffFile", kOneBitBlack, "*.tif TIFF", 118, ModeBilevel},
};

class SanePixelTest : public SaneScanTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(SanePixelTest, GivesScanimagesPixels)
{
    const PixelCase& c = GetParam();
    Pnm pnm = ScanimageReference(configDir, c.options);
    if (c.options[1].second == "16") { // scanimage's 16-bit PNM is big-endian: keep the high bytes
        std::vector<uint8_t> high;
        for (std::size_t i = 0; i < pnm.pixels.size(); i += 2)
            high.push_back(pnm.pixels[i]);
        pnm.pixels = high;
    }
    platform::twain::SetSaneOptionPresets(c.options);
    CTWAINPanelDlg panel;
    const bool byFile = *c.format != '\0';
    if (!byFile)
        NoFileTransfers();
    Scan(panel, c.format);
    ASSERT_EQ(shell.sheet.added.size(), 1u) << ::testing::PrintToString(MessageIds());
    std::unique_ptr<GQXMemoryImage> read;
    GQXImage* picture = panel.Acquisition()->Picture();
    if (byFile) {
        const std::string& path = shell.sheet.added[0].path;
        read = scantest::ReadPictureFile(path.ends_with(".tif") ? &GQXTiffImageDocFile::CreateGQXTiffImageDocFile
                                                                : &GQXBMPImageDocFile::CreateGQXBMPImageDocFile,
                                         path);
        picture = read.get();
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), c.width);
    EXPECT_EQ(picture->Width(), pnm.width);
    EXPECT_EQ(picture->Height(), pnm.height);
    EXPECT_EQ(picture->Mode(), c.mode);
    std::vector<uint8_t> pixels = scantest::PixelsOf(*picture);
    if (c.mode == ModeBilevel) { // ours: 0 black; the PNM's: 1 black
        for (uint8_t& b : pnm.pixels)
            b = uint8_t(~b);
        EXPECT_EQ(pixels[0], 0) << "black";
    }
    EXPECT_TRUE(pixels == pnm.pixels) << "pixels differ from scanimage's";
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Scans, SanePixelTest, ::testing::ValuesIn(kPixelCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.what); });

TEST_F(SaneScanTest, AJammedDeviceAddsNothingAndSaysSo)
{
    platform::twain::SetSaneOptionPresets({{"br-x", "20"}, {"br-y", "20"}, {"read-return-value", "SANE_STATUS_JAMMED"}});
    struct Case {
        const char* what;
        bool byFile;
        unsigned message;
    };
    for (const Case& c : {Case {"memory", false, quelvarstrings::kPictureNotCompleted},
                          Case {"JPEG file", true, quelvarstrings::kScanFileNotFinished}}) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        CTWAINPanelDlg panel;
        if (!c.byFile)
            NoFileTransfers();
        Scan(panel, "");
        EXPECT_TRUE(shell.sheet.added.empty());
        EXPECT_EQ(MessageIds(), std::vector<unsigned> {c.message});
        EXPECT_TRUE(zvtest::FilesIn(shell.GetCameraDownloadFolder()).empty()) << "no half-written file";
    }
}

TEST_F(SaneScanTest, JpegFilesJoinTheOrderFromTheDaysFolder)
{
    platform::twain::SetSaneOptionPresets({{"mode", "Color"}, {"resolution", "100"}, {"br-x", "40"}, {"br-y", "30"},
                                           {"test-picture", "Color pattern"}});
    for (int backup : {0, 1}) {
        SCOPED_TRACE(backup);
        shell.config.cameraDownloadBackup = backup;
        shell.sheet.added.clear();
        const std::string folder = shell.GetCameraDownloadFolder();
        std::filesystem::remove_all(folder);
        CTWAINPanelDlg panel;
        panel.show();
        Scan(panel, "*.jpg JPEG", true, backup ? "twain-source-dialog.png" : nullptr);
        ASSERT_EQ(shell.sheet.added.size(), 1u);
        EXPECT_EQ(shell.sheet.added[0].path, folder + "PIC00001.jpg");
        EXPECT_EQ(shell.sheet.added[0].bytes.substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(std::filesystem::exists(folder + "PIC00001.jpg"), backup == 1);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(SaneScanTest, ALongScanShowsItsRowsAndLetsTheWindowsRepaint)
{
    // 708 rows of 708 bytes, the device pausing 20 ms after each buffer: about a second and a half.
    platform::twain::SetSaneOptionPresets({{"mode", "Gray"}, {"depth", "8"}, {"resolution", "300"}, {"br-x", "60"},
                                           {"br-y", "60"}, {"test-picture", "Color pattern"}, {"read-delay", "yes"},
                                           {"read-delay-duration", "20000"}});
    for (bool byFile : {false, true}) {
        SCOPED_TRACE(byFile ? "JPEG file" : "memory");
        shell.sheet.added.clear();
        CTWAINPanelDlg panel;
        if (!byFile)
            NoFileTransfers();
        panel.show();
        // Runs only when the event loop turns, which during a transfer only the progress lets it do.
        std::vector<int> values;
        int maximum = 0;
        QString label;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* window = panel.findChild<QProgressDialog*>("transferProgress");
            if (!window || !window->isVisible())
                return;
            if (values.empty() && byFile)
                Screenshot(window, "twain-transfer-progress.png");
            values.push_back(window->value());
            maximum = window->maximum();
            label = window->labelText();
        });
        watch.start(10);
        Scan(panel, byFile ? "*.jpg JPEG" : "");
        watch.stop();
        ASSERT_EQ(shell.sheet.added.size(), 1u);
        ASSERT_GE(values.size(), 2u) << "the windows got no turn while the rows arrived";
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_LT(values.front(), values.back());
        EXPECT_EQ(maximum, 708);
        EXPECT_TRUE(label.endsWith(" of 708")) << label.toStdString();
        EXPECT_EQ(panel.findChild<QProgressDialog*>("transferProgress"), nullptr) << "gone with the transfer";
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(SaneScanTest, ClosingThePanelWhileTheDeviceDialogShowsDoesNothing)
{
    CTWAINPanelDlg panel;
    panel.show();
    panel.SourceBox()->setCurrentIndex(1);
    ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }));
    panel.ScanButton()->click();
    platform::twain::SourceDialog* device = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (device = panel.findChild<platform::twain::SourceDialog*>()) != nullptr; }));
    EXPECT_FALSE(panel.close());
    EXPECT_TRUE(panel.isVisible());
    device->findChild<QPushButton*>("sourceCancel")->click();
    ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }));
    EXPECT_TRUE(shell.sheet.added.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(panel.close());
}

} // namespace
