// One scan through the scanner panel as a whole process, for scan_bench:
// SANE's test device, 200 x 200 mm in colour at 600 dpi ("Color pattern"),
// by JPEG file (`file`) or by memory (`memory`, stored as JPEG by the panel);
// the picture joins an order (the program's order list) whose working folder
// is "order" in the output folder. The run ends once the order holds the picture.
// Usage: scan_tool file|memory <output folder>. Exit 0 when one picture joined.
#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/orderlist.h"
#include "app/scan/ctwainpaneldlg.h"
#include "browse/model/browseshell.h"
#include "framework/app/tilememorystartup.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/twain/filewriters.h"
#include "platform/twain/saneoptions.h"
#include "platform/twain/sourcedialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

const platform::StringTable& quelvar_strings();

namespace {

// The order sheet's part in adding a picture, without its window.
struct Order : BrowseOrderSheet {
    explicit Order(const std::string& folder) : list(folder, 0) {}
    int ItemCount() const override { return count; }
    bool AddPicture(const GQString& path, bool copy) override { return list.AddPicture(path.CStr(), copy) && ++count; }
    void Refresh() override {}
    std::string MakePictureName(const std::string& name) override
    {
        std::string path = name;
        list.MakePictureName(path);
        return path;
    }
    OrderList list;
    int count = 0;
};

struct Shell : BrowseShell {
    explicit Shell(const std::string& out) : order(out + "/order/"), day(out + "/download/")
    {
        std::filesystem::create_directories(order.list.Folder());
        std::filesystem::create_directories(day);
        config.cameraDownloadBackup = 0;
    }
    BrowseOrderSheet* GetOrderSheet() override { return &order; }
    GQXBasicConfig* Settings() override { return &config; }
    std::string GetCameraDownloadFolder() override { return day; }
    Order order;
    std::string day;
    GQXQuelvarConfig config;
};

// Runs the event loop until done, sleeping between events (the panel's
// timer wakes it while it is busy); false after ten minutes.
bool WaitFor(const std::function<bool()>& done)
{
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(600000);
    while (!done() && !late)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !late;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const bool byFile = std::string(argv[1]) == "file";
    QApplication app(argc, argv);
    platform::SetCurrentStringTable(&quelvar_strings());
    // Tile memory as the program starts it (its spill file in the private cache folder).
    if (StartTileMemory(nullptr) != 0)
        return 3;
    // The order recognises the scanned file by its registered type, as in the program.
    RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                     "JPEG File Format");
    Shell shell(argv[2]);
    SetBrowseShell(&shell);
    GQXJPEGImageDocFile::SetDefaultQuality(75); // scanimage's
    platform::twain::SetSaneOptionPresets({{"mode", "Color"}, {"depth", "8"}, {"resolution", "600"}, {"tl-x", "0"},
                                           {"tl-y", "0"}, {"br-x", "200"}, {"br-y", "200"},
                                           {"test-picture", "Color pattern"}});
    int result = 1;
    {
        CTWAINPanelDlg panel;
        if (!byFile)
            for (TW_UINT16 format : {TWFF_TIFF, TWFF_JFIF, TWFF_BMP})
                platform::twain::RegisterPictureWriter(format, {});
        panel.SourceBox()->setCurrentIndex(1);
        WaitFor([&panel] { return !panel.IsBusy(); });
        panel.FormatBox()->setCurrentIndex(panel.FormatBox()->findText("*.jpg JPEG"));
        panel.ScanButton()->click();
        platform::twain::SourceDialog* device = nullptr;
        WaitFor([&] { return (device = panel.findChild<platform::twain::SourceDialog*>()) != nullptr; });
        device->findChild<QPushButton*>("sourceScan")->click();
        // Done when the picture has joined the order (or the scan failed).
        WaitFor([&] { return shell.order.count == 1 || !panel.IsBusy(); });
        result = shell.order.count == 1 ? 0 : 1;
    }
    SetBrowseShell(nullptr);
    TmmShutdown();
    return result;
}
