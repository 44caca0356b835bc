// The folder tree's side of the shell, for files_bench.py:
//   folder_tool expand <folder> <runs>     in process: a first expansion of the folder's item (its
//                                          subfolders listed with their attributes, then one tree item
//                                          each with its icon), median ms printed
//   folder_tool watch <folder> <seconds>   a folder watch idling for that long; prints the CPU time
//                                          used by the whole process, in percent of a core
#include "platform/shell/folderwatch.h"
#include "platform/shell/shellicons.h"
#include "platform/shell/shellnamespace.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: folder_tool expand <folder> <runs> | watch <folder> <seconds>\n");
    return 2;
}

int Expand(const std::string& folder, int runs)
{
    platform::ShellItem item;
    item.kind = platform::ShellItemKind::Folder;
    item.path = folder;
    std::vector<double> ms;
    std::size_t count = 0;
    for (int i = 0; i < runs; ++i) {
        QTreeWidget tree;
        auto* parent = new QTreeWidgetItem(&tree, {QString::fromStdString(folder)});
        auto start = std::chrono::steady_clock::now();
        std::vector<platform::ShellItem> children = platform::ChildrenOf(item);
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(children.size()));
        for (const platform::ShellItem& child : children) {
            auto* row = new QTreeWidgetItem({QString::fromStdString(child.name)});
            row->setIcon(0, platform::ShellIconImage(child.icon));
            if (child.attributes & platform::kShellHasSubfolder)
                row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            items.push_back(row);
        }
        parent->addChildren(items);
        parent->setExpanded(true);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        count = children.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%zu %.3f\n", count, ms[ms.size() / 2]);
    return 0;
}

double CpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int Watch(const std::string& folder, int seconds)
{
    QObject receiver;
    int changes = 0;
    platform::FolderWatch watch(&receiver, [&](platform::FolderWatch::Change) { ++changes; });
    if (!watch.Start(folder))
        return 1;
    double cpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f %d\n", 100.0 * (CpuSeconds() - cpu) / wall, changes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    std::string command = argv[1];
    QApplication app(argc, argv);
    if (command == "expand")
        return Expand(argv[2], std::max(1, std::atoi(argv[3])));
    if (command == "watch")
        return Watch(argv[2], std::max(1, std::atoi(argv[3])));
    return Usage();
}
