// My Orders on 200 order folders (each with a 20-record "order.log", a third
// still holding "order.dat", some ending in an error), made by the bench.
// Ours: this program as a whole process (`--fill <folder>`) that starts Qt
// offscreen, opens My Orders sized 560 x 320 and fills both pages (the
// pending page at opening, the sent page when its tab is chosen), then ends.
// Peer: one shell running `find <tree> -name order.log | xargs cat` into
// /dev/null (-print0 | xargs -0, since the folder's name has a blank). Both are timed from outside, fork to exit, in pairs. The fill
// alone (inside our process, from the window's construction to both pages
// filled) is shown beside it. Then 1000 idle passes of the My Orders button's
// watch with nothing changed, counting how often the folders were read.
#include "pairs.h"

#include "app/orderdialogs/quelvarmyorders.h"
#include "app/orders/gqxquelvarconfig.h"
#include "app/ordersheet/waitingorderwatch.h"
#include "platform/resourcetables/resourcestrings.h"
#include "uplinker/orderlogfile.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const platform::StringTable& quelvar_strings();

namespace {

constexpr int kFolders = 200;
constexpr int kRecords = 20;

void MakeTree(const std::string& orders)
{
    std::filesystem::create_directories(orders);
    for (int n = 1; n <= kFolders; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ORDER.20240102.%04d", n);
        std::string folder = orders + name + "/";
        ::mkdir(folder.c_str(), 0700);
        bool waiting = n % 3 == 0;
        if (waiting)
            std::fclose(std::fopen((folder + "order.dat").c_str(), "w"));
        CNVQLogFile log(folder + "order.log");
        for (int r = 0; r < kRecords; ++r) {
            // Every seventh folder's last attempt failed; the others end in information.
            int level = r == kRecords - 1 ? (n % 7 == 0 ? 2 : 0) : r % 3 == 1 ? 1 : 0;
            log.Append(level, "Uploading picture " + std::to_string(r) + " of order " + name, 1000 + n);
        }
    }
}

// Fork to exit of argv, in ms; -1 when it failed.
double RunMs(const std::vector<std::string>& args)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return bench::Ms(start);
}

int Fill(int argc, char** argv, const std::string& orders, bool report)
{
    QApplication app(argc, argv);
    auto start = std::chrono::steady_clock::now();
    GQXQuelvarConfig config;
    config.orderFolder = orders.c_str();
    config.uploadDelay = 0;
    QuelvarMyOrders sheet(config, nullptr);
    sheet.resize(560, 320);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(QuelvarMyOrders::kSentPage);
    double ms = bench::Ms(start);
    int pending = sheet.PendingPage()->List()->topLevelItemCount();
    int sent = sheet.SentPage()->List()->topLevelItemCount();
    if (report)
        std::printf("%.3f %d %d\n", ms, pending, sent);
    return pending > 0 && sent > 0 ? 0 : 1;
}

} // namespace


int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 3 && std::string(argv[1]) == "--fill")
        return Fill(argc, argv, argv[2], argc >= 4);

    std::string scratch = std::filesystem::temp_directory_path() / ("myorders_bench." + std::to_string(::getpid()));
    std::string orders = scratch + "/Order Folder/";
    // Our program writes nothing to the user's settings: a private home.
    ::setenv("HOME", scratch.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
    MakeTree(orders);
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    {
        bench::LoadReport load;
        std::string find = "find '" + orders + "' -name order.log -print0 | xargs -0 cat > /dev/null";
        bench::Paired whole = bench::PairFigures([&] { return RunMs({self, "--fill", orders}); },
                                                 [&] { return RunMs({"/bin/sh", "-c", find}); });
        bench::Report("My Orders, whole process", "find | xargs cat", whole, 3.0);

        // The fill alone, from inside our process.
        std::vector<double> fills;
        int pending = 0, sent = 0;
        for (int i = 0; i < bench::kPairs; ++i) {
            std::string out = scratch + "/fill.txt";
            std::string command = "'" + self + "' --fill '" + orders + "' report > '" + out + "' 2>/dev/null";
            if (std::system(command.c_str()) != 0)
                break;
            double ms = 0;
            if (FILE* f = std::fopen(out.c_str(), "r")) {
                if (std::fscanf(f, "%lf %d %d", &ms, &pending, &sent) == 3)
                    fills.push_back(ms);
                std::fclose(f);
            }
        }
        double fill = bench::Median(fills);
        std::printf("fill alone (both pages, %d pending and %d sent rows): median %.2f ms of %zu  goal < 200 ms: %s\n",
                    pending, sent, fill, fills.size(), !fills.empty() && fill < 200 ? "met" : "NOT met");

        // The button's watch: a change makes one read; passes without one read nothing.
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        WaitingOrderWatch watch(orders);
        watch.HasWaitingOrder();
        int before = watch.Scans();
        for (int pass = 0; pass < 1000; ++pass) {
            QCoreApplication::processEvents();
            watch.HasWaitingOrder();
        }
        std::printf("1000 idle passes with nothing changed: %d folder reads (goal 0): %s\n", watch.Scans() - before,
                    watch.Scans() == before ? "met" : "NOT met");
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
