// The send road against the pipelines a shell script would use for the same
// work. Ours: one whole process ("send_bench --send <folder>") that opens the
// order sheet's catalog of 24 pictures of 4000 x 3000 (JPEG, cropped to the
// whole picture, one 4 x 6 print each) and runs Send: print-rule check, read,
// crop, conversion to NVQ at quality 75, "order.dat", the staging folder
// renamed to its order folder, clean-up. Peer: one shell running
// "djpeg file | cjpeg -quality 75 > out" for each of the same 24 files. Both
// figures are processor time (user + system of every process of the run, as
// wait4 reports them) and wall-clock time from fork to exit; ours also shows
// its peak resident memory. One run each (the pictures are made first, so
// both read them from the page cache). Then, in process: a refresh of an
// order of 96 such pictures (the catalog reads the list and probes each
// file's header), the median of five after one warm-up.
#include "benchpicture.h"

#include "app/orders/cordercatalogmanager.h"
#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/orderlist.h"
#include "app/orders/ordersender.h"
#include "app/orders/ordersendshell.h"
#include "app/orders/ordersheetmodel.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/gqxnvqimagedocfile.h"
#include "imagefiles/gqxtiffimagedocfile.h"
#include "platform/resourcetables/resourcestrings.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

const platform::StringTable& quelvar_strings();

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kSendPictures = 24;
constexpr int kRefreshPictures = 96;

void RegisterTypes()
{
    RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                     "JPEG File Format");
    RegisterFileType(GQXTiffImageDocFile::CreateGQXTiffImageDocFile, FileTypeTIFF, "TIFF Images (*.tif)", ".tif",
                     "TIFF File Format");
    RegisterFileType(GQXBMPImageDocFile::CreateGQXBMPImageDocFile, FileTypeBMP, "BMP Images (*.bmp)", ".bmp",
                     "BMP File Format");
    RegisterFileType(GQXNVQImageDocFile::CreateGQXNVQImageDocFile, FileTypeNVQ, "NVQ Images (*.nvq)", ".nvq",
                     "NVQ File Format");
}

// Answers every question of the road as a customer who accepts the order.
class AcceptingShell : public OrderSendShell {
public:
    explicit AcceptingShell(OrderSheetModel& sheet) : sheet_(sheet) {}
    bool IsPromotionActive() override { return false; }
    bool RunUploadPreferences() override { return true; }
    bool RunUserInformation() override { return true; }
    int AskPrintRule(int, GQXDocumentFile*, const std::string&) override { return kPrintAnyway; }
    bool ConfirmPrice(const std::array<uint32_t, 4>&) override { return true; }
    void RefreshOrder() override { sheet_.Refresh(); }
    GQXDocumentFile* FindItemByName(const std::string& name) override { return sheet_.FindItemByName(name); }

private:
    OrderSheetModel& sheet_;
};

// The child: the order sheet opened on folder, then Send.
int SendOrder(const std::string& folder)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    RegisterTypes();
    GQXQuelvarConfig config;
    config.Load();
    OrderList list(folder, 1);
    OrderSheetModel sheet(list);
    sheet.Open(folder.c_str(), false);
    AcceptingShell shell(sheet);
    OrderSender sender(list, config, shell, nullptr);
    return sender.OnSend() ? 0 : 1;
}

// A working folder of count copies of the JPEG, each cropped to the whole picture.
bool MakeOrder(const std::string& folder, const std::string& jpeg, int count)
{
    if (!bench::Run("mkdir -p '" + folder + "'"))
        return false;
    OrderListContents contents;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PIC%02d.jpg", i);
        if (!bench::Run("cp '" + jpeg + "' '" + folder + name + "'"))
            return false;
        OrderListRecord record;
        record.SetName(name);
        record.crop = {0, 0, int16_t(kWidth), int16_t(kHeight)};
        record.quantities[kPrint4x6] = 1;
        contents.records.push_back(record);
    }
    return OrderListFile(folder).Write(contents);
}

struct ProcessFigures {
    bool ok = false;
    double cpuMs = 0, wallMs = 0, peakMb = 0;
};

double Ms(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

ProcessFigures RunProcess(const std::vector<std::string>& args)
{
    ProcessFigures f;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return f;
    f.wallMs = bench::Ms(start);
    f.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    f.peakMb = usage.ru_maxrss / 1024.0;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

std::string SelfPath()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

void LoadAverage(const char* when)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--send")
        return SendOrder(argv[2]);
    platform::SetCurrentStringTable(&quelvar_strings());

    char scratchTemplate[] = "/tmp/send_bench-XXXXXX";
    if (!mkdtemp(scratchTemplate))
        return 1;
    std::string scratch = std::string(scratchTemplate) + "/";
    // A private home: the settings, the marker and the orders stay in the scratch folder.
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(var, (scratch + "home").c_str(), 1);
    mkdir((scratch + "home").c_str(), 0700);

    std::vector<uint8_t> pixels = bench::MakePicture(kWidth, kHeight);
    std::string ppm = scratch + "photo.ppm";
    std::string jpeg = scratch + "photo.jpg";
    if (!bench::WritePpm(ppm, kWidth, kHeight, pixels.data()) ||
        !bench::Run("cjpeg -quality 90 -outfile '" + jpeg + "' '" + ppm + "'")) {
        std::fprintf(stderr, "send_bench: cannot make the pictures (is cjpeg installed?)\n");
        return 1;
    }
    std::string order = scratch + "order/";
    std::string peerOut = scratch + "peer/";
    if (!MakeOrder(order, jpeg, kSendPictures) || !bench::Run("mkdir -p '" + peerOut + "'"))
        return 1;
    // The send empties its working folder: the peer reads the same pictures from a copy.
    std::string peerIn = scratch + "peerin/";
    if (!bench::Run("cp -r '" + order + "' '" + peerIn + "'"))
        return 1;
    std::string script = "for f in '" + peerIn + "'PIC*.jpg; do djpeg \"$f\" | cjpeg -quality 75 > '" + peerOut +
                         "'$(basename \"$f\"); done";

    LoadAverage("before");
    ProcessFigures ours = RunProcess({SelfPath(), "--send", order});
    ProcessFigures peer = RunProcess({"/bin/sh", "-c", script});
    if (!ours.ok || !peer.ok) {
        std::fprintf(stderr, "send_bench: a run failed (ours %d, peer %d)\n", ours.ok, peer.ok);
        return 1;
    }
    std::printf("send road, %d pictures of %d x %d, whole processes, one run each:\n", kSendPictures, kWidth, kHeight);
    std::printf("  processor time (user + system): ours %.0f ms, djpeg | cjpeg %.0f ms, ratio %.2f (goal <= 1.0)\n",
                ours.cpuMs, peer.cpuMs, ours.cpuMs / peer.cpuMs);
    std::printf("  wall clock: ours %.0f ms, djpeg | cjpeg %.0f ms, ratio %.2f\n", ours.wallMs, peer.wallMs,
                ours.wallMs / peer.wallMs);
    std::printf("  peak resident memory of ours: %.0f MB (goal < 300 MB)\n", ours.peakMb);

    // The refresh, in process.
    RegisterTypes();
    std::string big = scratch + "refresh/";
    if (!MakeOrder(big, jpeg, kRefreshPictures))
        return 1;
    OrderList list(big, 1);
    OrderSheetModel sheet(list);
    sheet.Open(big.c_str(), false);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        sheet.Refresh();
        times.push_back(bench::Ms(start));
    }
    std::printf("order refresh of %d pictures (list read, headers probed), in process: median %.1f ms of 5 "
                "(goal < 300 ms), %d items\n",
                kRefreshPictures, bench::Median(times), sheet.ItemCount());
    LoadAverage("after");
    bench::Run("rm -rf '" + scratch + "'");
    return 0;
}
