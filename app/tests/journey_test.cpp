// The main road as a user meets it: a folder of photos opened from the disk
// tree, three of them added to the order, one of them edited from the order
// pane, the order sent through the wizard, and Uplinker, started by Quelvar on
// a bus of its own, uploading it to the local service peer. Everything goes through the windows (mouse and key
// events, tool-bar buttons, the wizard's buttons); message boxes are answered
// by script. Each step leaves a screenshot in the build folder's screenshots/.
#include "editorinput.h"
#include "gqxcustomsplitwnd.h"
#include "gqxorderviewcontainer.h"
#include "gqxquelvarappframewindow.h"
#include "gqxquelvardiskbrowseframe.h"
#include "gqxviewcontainer.h"
#include "journeypictures.h"
#include "quelvarordertoolbar.h"
#include "quelvartestapp.h"

#include "app/dialogs/quelvarbillpage.h"
#include "app/dialogs/quelvarpaymentpage.h"
#include "app/dialogs/quelvarpropertysheet.h"
#include "app/dialogs/quelvarshippage.h"
#include "app/orderdialogs/dialogcontrols.h"
#include "app/orderdialogs/quelvarmyorders.h"
#include "app/orderdialogs/quelvarpricedlg.h"
#include "app/orders/orderlist.h"
#include "app/ordersheet/gqxquelvarordercontactsheet.h"
#include "app/ordersheet/gqxquelvarordercontactsheetdocument.h"
#include "browse/grid/gqxcontactsheet.h"
#include "browse/sheet/gqxcontactsheetdocument.h"
#include "browse/tree/gqxdriveview.h"
#include "editor/document/gqximagedocument.h"
#include "editor/frame/gqximageframewindow.h"
#include "editor/text/gqxaddtextdialog.h"
#include "editor/tools/gqxtoolsimpletext.h"
#include "framework/app/gqxtoolmanager.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "framework/widgets/quelvartoolbar.h"
#include "nvqlib/exports/nvqflat.h"
#include "platform/files/fileio.h"
#include "platform/files/folders.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/privatebus.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "tools/servicepeer/servicepeer.h"
#include "tools/servicepeer/uplinkersettings.h"
#include "uplinker/nvqcomm.h"
#include "uplinker/orderfolders.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* kCardNumber = "4111111111111111";

// Standard error of this process and of the programs it starts, kept in a
// file from construction on; the destructor writes it back to the real one.
class CapturedStandardError {
public:
    explicit CapturedStandardError(std::string path) : path_(std::move(path))
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStandardError()
    {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        const std::string text = zvtest::ReadFile(path_);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    std::string Text() const
    {
        std::fflush(stderr);
        return zvtest::ReadFile(path_);
    }

private:
    std::string path_;
    int saved_ = -1;
};

// What entered a folder, and how: inotify's mask and the name, in order.
class FolderEvents {
public:
    explicit FolderEvents(const std::string& folder)
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~FolderEvents() { ::close(fd_); }
    std::vector<std::pair<uint32_t, std::string>> Take()
    {
        std::vector<std::pair<uint32_t, std::string>> events;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                events.emplace_back(event->mask, event->len ? event->name : "");
                p += sizeof(inotify_event) + event->len;
            }
        return events;
    }

private:
    int fd_ = -1;
};

// A picture of an NVQ file as libnvq.so decodes it; null when it does not.
QImage DecodeNvq(const std::string& path)
{
    HNVQIMAGE image = NVQ_OpenImage(path.c_str(), 0);
    if (!image)
        return {};
    BitmapInfo* header = nullptr;
    uint8_t* bits = nullptr;
    QImage picture;
    if (NVQ_GetBitsAndHeader(image, &header, &bits, nullptr, nullptr, 0) == 1 && header->bmiHeader.biBitCount == 24) {
        const int width = header->bmiHeader.biWidth, height = std::abs(header->bmiHeader.biHeight);
        const bool bottomUp = header->bmiHeader.biHeight > 0;
        picture = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bits + DibStride(24, width) * uint64_t(bottomUp ? height - 1 - y : y);
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
    }
    if (header)
        NVQ_FreeMem(nullptr, header);
    NVQ_CloseImage(image);
    return picture;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = a.size() == b.size() ? 0 : 1e9;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// A picture of rows of red, green and blue bytes.
QImage Picture(const std::vector<uint8_t>& rgb, int width, int height)
{
    return QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888).copy();
}

// The mean difference of two pictures' channels over a place in both.
double MeanDifference(const QImage& a, const QImage& b, const QRect& place)
{
    const QImage one = a.copy(place).convertToFormat(QImage::Format_RGB32);
    const QImage other = b.copy(place).convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < place.height(); ++y)
        for (int x = 0; x < place.width(); ++x) {
            const QRgb p = one.pixel(x, y), q = other.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return total / (3.0 * place.width() * place.height());
}

std::string FileName(const GQXDocumentFile* item)
{
    GQString name;
    item->GetFileName(name);
    return name.CStr();
}

// The road a test takes names its screenshots: screenshots/<road>-<step>.png.
std::string road = "journey";

void Shot(QWidget* widget, const std::string& name)
{
    const QString path = QString::fromStdString(ZV_SCREENSHOT_DIR "/" + road + "-" + name + ".png");
    EXPECT_TRUE(widget->grab().save(path, "PNG")) << path.toStdString();
}

int Occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Quelvar as the program starts it, looking for Uplinker in a program folder
// of the test's own: another test's Uplinker (the same program, on another
// bus) is then not taken for the one that runs.
class QuelvarWithItsOwnUplinker : public QuelvarApplication {
public:
    QuelvarWithItsOwnUplinker(int& argc, char** argv, std::string folder)
        : QuelvarApplication(argc, argv), folder_(std::move(folder))
    {
    }
    std::string UploadProgramFolder() const override { return folder_; }

private:
    std::string folder_;
};

class Journey : public ::testing::Test {
protected:
    Journey()
    {
        platform::SetCurrentStringTable(&quelvar_strings());
        platform::SetCurrentBitmapTable(&quelvar_bitmaps());
        photos = journey::MakePhotoFolder(zvtest::TestHome() + "Desktop/Card");
        // As ./run leaves a newcomer's settings: the local service, orders
        // sent as soon as they are ready over the connection that is up.
        zvtest::SendRollsToPeer(peer, orders);
        GQXProfile("Software", "Zentova", "Quelvar", nullptr, nullptr).SetDWORD("Upload Delay", 0);
        // The first order's promotion is over, so the wizard asks for a card.
        zvtest::WriteFile(platform::DataFolder() + "nvquploader", "");
        EXPECT_TRUE(platform::MakeFolders(programFolder));
        EXPECT_TRUE(platform::CopyToNewFile(UPLINKER_PROGRAM, programFolder + "uplinker"));
        QDir().mkpath(ZV_SCREENSHOT_DIR);
    }
    ~Journey() override
    {
        if (started)
            app.ExitInstance();
        // Uplinker, started by Quelvar or by the test, ends with the test.
        if (pid_t pid = UplinkerPid(); pid > 0)
            zvtest::EndProcess(pid, SIGKILL, 10s);
    }

    static pid_t UplinkerPid()
    {
        auto owner = QDBusConnection::sessionBus().interface()->servicePid(nvqcomm::kServiceName);
        return owner.isValid() && owner.value() && pid_t(owner.value()) != ::getpid() ? pid_t(owner.value()) : 0;
    }
    GQXQuelvarAppFrameWindow* Frame() { return dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame()); }
    GQXContactSheet* DiskSheet() { return app.DiskBrowseFrame()->Container()->Sheet(); }
    GQTransBitmapButton* OrderButton(unsigned command) { return Frame()->OrderContainer()->ToolBar()->Button(command); }
    void Idle(int passes = 3)
    {
        for (int pass = 0; pass < passes; ++pass) {
            app.RunIdlePass();
            QApplication::processEvents();
        }
    }
    // A click on a picture's cell in the disk browser, as the user makes it.
    void ClickPicture(const std::string& name, Qt::KeyboardModifiers modifiers)
    {
        GQXContactSheet* sheet = DiskSheet();
        for (GQXDocumentFile* item : sheet->Document()->DisplayItems())
            if (FileName(item) == name) {
                QRect cell;
                ASSERT_TRUE(sheet->GetItemRect(item, cell)) << name << " is not shown";
                QTest::mouseClick(sheet->viewport(), Qt::LeftButton, modifiers, cell.center());
                QApplication::processEvents();
                return;
            }
        FAIL() << name << " is not in the browser";
    }

    // Step 1: Quelvar starts (and starts Uplinker); the user opens the folder
    // from the disk tree and waits for the thumbnails.
    void OpenTheFolder();
    // Step 2: three pictures selected with the mouse, added with the tool
    // bar's "Add to Order"; the order pane lists them, the Price button prices them.
    void AddThreeToTheOrder();
    // Step 3: the second picture opened from the order pane with a double
    // click, turned a quarter by the editor's tool bar, cropped with the crop
    // tool, a line of text added, saved and closed; the order pane then shows
    // the edited picture.
    void EditAnOrderPicture();
    // The picture area of an order picture's cell as the order pane shows
    // it, inside the crop outline, and the same part of picture fitted there.
    std::pair<QImage, QImage> PaneThumbnail(const std::string& name, const QImage& picture);
    // Step 4: Send, the wizard filled in, the price confirmed: the order
    // folder that appeared, and the bytes of its files.
    void SendTheOrder();
    // The order folder stands whole and as Uplinker will read it: files
    // named, pictures decoding to the pictures chosen.
    void CheckTheOrderFolder();
    // The peer holds what the folder held, once, and the folder keeps only its log.
    void CheckTheServiceHoldsTheOrder();
    // My Orders from the order tool bar: the rows of its Sent tab.
    std::vector<QStringList> SentOrders(const std::string& shot);

    CapturedStandardError standardError {zvtest::TestHome() + "stderr.txt"};
    std::string orders = platform::DataFolder() + "Order Folder/";
    journey::PhotoFolder photos;
    // The three pictures the user picks, the last one busy (the largest file).
    const std::vector<std::string> chosen {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0005.JPG"};
    zvtest::PrivateBus bus;
    zvtest::ServicePeer peer;
    zvtest::ScriptedMessages messages;
    int argc = 1;
    char name[8] = "quelvar";
    char* argv[2] = {name, nullptr};
    std::string programFolder = zvtest::TestHome() + "program/";
    QuelvarWithItsOwnUplinker app {argc, argv, programFolder};
    bool started = false;

    // What each picture of the order decodes to: its source, or the edited
    // picture as its default crop leaves it; where the edit's text lies in
    // it, and the same picture without the text.
    std::vector<QImage> expected;
    QRect textPlace;
    QImage withoutText;

    // What the send made.
    std::string folder;
    std::string orderData;
    std::vector<std::string> pictures;
};

void Journey::OpenTheFolder()
{
    ASSERT_TRUE(bus.Ready());
    ASSERT_TRUE(peer.Ready());
    ASSERT_EQ(UplinkerPid(), 0) << "no Uplinker before Quelvar";
    ASSERT_TRUE(started = app.InitInstance());
    ASSERT_NE(app.UploadLink(), nullptr) << "Quelvar started Uplinker and bound it";
    const pid_t uplinker = UplinkerPid();
    ASSERT_GT(uplinker, 0);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(uplinker) + "/exe").filename(), "uplinker");
    GQXQuelvarAppFrameWindow* frame = Frame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 860);
    QApplication::processEvents();

    GQXDriveView* tree = app.DiskBrowseFrame()->Tree();
    const std::string card = photos.path.substr(0, photos.path.size() - 1);
    // The desktop's folders stand right under the tree's root.
    DriveTreeItem* item = nullptr;
    for (int i = 0; tree->RootItem() && i < tree->RootItem()->childCount(); ++i)
        if (auto* child = static_cast<DriveTreeItem*>(tree->RootItem()->child(i)); child->Record().path == card)
            item = child;
    ASSERT_NE(item, nullptr) << "the desktop's folder is in the tree";
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).topLeft() + QPoint(12, 6));
    QApplication::processEvents();
    GQXContactSheetDocument* document = DiskSheet()->Document();
    ASSERT_EQ(document->FolderPath().CStr(), card);

    // Thumbnails are made one an idle pass; nothing may hang on the odd files.
    auto allTried = [&] {
        Idle(1);
        for (GQXDocumentFile* picture : document->DisplayItems())
            if (!picture->GetLoadedImage() && !document->HasFailed(picture))
                return false;
        return DiskSheet()->PendingItems().empty(); // and drawn
    };
    ASSERT_TRUE(zvtest::WaitFor(allTried, 90s)) << "thumbnails still missing";
    std::vector<std::string> names;
    for (GQXDocumentFile* picture : document->DisplayItems())
        names.push_back(FileName(picture));
    std::string listed;
    for (const std::string& shown : names)
        listed += shown + " ";
    for (const std::string& whole : photos.camera) {
        auto found = std::find(names.begin(), names.end(), whole);
        ASSERT_NE(found, names.end()) << whole << " among " << listed;
        GQXImage* thumbnail = document->DisplayItems()[found - names.begin()]->GetLoadedImage();
        ASSERT_NE(thumbnail, nullptr) << whole;
        EXPECT_EQ(thumbnail->Width(), journey::kStoredThumbnailWidth) << whole << ": the camera's own thumbnail";
    }
    for (const std::string& whole : {photos.tiff, photos.bmp}) {
        auto found = std::find(names.begin(), names.end(), whole);
        ASSERT_NE(found, names.end()) << whole << " among " << listed;
        EXPECT_NE(document->DisplayItems()[found - names.begin()]->GetLoadedImage(), nullptr) << whole;
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), photos.text), 0) << "a text file is no picture";
    Shot(frame, "1-folder");
}

void Journey::AddThreeToTheOrder()
{
    GQXQuelvarAppFrameWindow* frame = Frame();
    frame->MdiArea()->setActiveSubWindow(app.DiskBrowseFrame());
    ClickPicture(chosen[0], {});
    for (std::size_t i = 1; i < chosen.size(); ++i)
        ClickPicture(chosen[i], Qt::ControlModifier);
    Idle();
    ASSERT_EQ(DiskSheet()->Document()->GetSelectedCount(), 3);
    GQTransBitmapButton* add = frame->MainToolBar()->Button(33748);
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    Idle(10);

    GQXQuelvarOrderContactSheet* sheet = app.OrderContactSheet();
    ASSERT_EQ(sheet->ItemCount(), 3);
    for (const std::string& picture : chosen)
        expected.emplace_back(QString::fromStdString(photos.path + picture));
    for (int i = 0; i < 3; ++i) {
        OrderListRecord record;
        ASSERT_TRUE(sheet->List().ReadOrderRecord(sheet->OrderDocument()->GetItem(i), record));
        EXPECT_FALSE(GQXQuelvarOrderContactSheet::QuantitiesText(record).empty()) << "prints of some size";
    }
    frame->Splitter()->setSizes({520, 300});
    Idle(10);
    Shot(frame, "2-order");

    // The order priced from the order's tool bar.
    double subtotal = 0;
    zvtest::AnswerNextModal<QuelvarPriceDlg>([&](QuelvarPriceDlg* price) {
        subtotal = price->Subtotal();
        Shot(price, "2-price");
        price->reject();
    });
    QTest::mouseClick(OrderButton(GQXQuelvarOrderContactSheet::kCmdPriceOrder), Qt::LeftButton);
    EXPECT_GT(subtotal, 0);
}

std::pair<QImage, QImage> Journey::PaneThumbnail(const std::string& name, const QImage& picture)
{
    GQXQuelvarOrderContactSheet* sheet = app.OrderContactSheet();
    GQXDocumentFile* item = sheet->FindItemByName(name);
    QRect cell;
    if (!item || !sheet->GetItemRect(item, cell))
        return {};
    const QRect box = sheet->CenteredBox(cell);
    const QSize area = picture.size().scaled(box.size(), Qt::KeepAspectRatio);
    const QRect inside = QRect(QPoint(), area).adjusted(3, 3, -3, -3);
    const QImage fitted = picture.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(inside);
    const QPoint at(box.left() + (box.width() - area.width()) / 2, box.top() + (box.height() - area.height()) / 2);
    return {sheet->viewport()->grab(inside.translated(at)).toImage(), fitted};
}

void Journey::EditAnOrderPicture()
{
    using namespace editorinput;
    constexpr unsigned kCmdClose = 57602, kCmdSave = 57603, kCmdRotateRight = 32890, kCmdCropTool = 33430;
    // The order's copy of the second picture chosen.
    const std::string name = "PIC02.JPG";
    GQXQuelvarOrderContactSheet* sheet = app.OrderContactSheet();
    const QImage before = PaneThumbnail(name, expected[1]).first;
    ASSERT_FALSE(before.isNull()) << name << " is not shown in the order pane";

    // A double click on its thumbnail (the first click selects it) opens it in an editor window.
    const std::size_t windows = Frame()->TopLevelFrames().size();
    QRect cell;
    ASSERT_TRUE(sheet->GetItemRect(sheet->FindItemByName(name), cell));
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(sheet->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    ASSERT_EQ(Frame()->TopLevelFrames().size(), windows + 1) << "no editor window opened";
    auto* editor = dynamic_cast<GQXImageFrameWindow*>(Frame()->TopLevelFrames().back());
    ASSERT_NE(editor, nullptr);
    GQXImageView* view = editor->ActiveImageView();
    ASSERT_NE(view, nullptr);
    GQXImageDocument* document = view->GetImageDocument();
    ASSERT_EQ(document->GetPathName(), app.OrderContactSheet()->List().Folder() + name);
    ASSERT_EQ(document->GetCurrentImage()->Width(), journey::kCameraWidth);
    Shot(editor, "3-editor-opened");

    // A quarter turn to the right from the tool bar: 2000 wide, 3000 high.
    editor->OnIdle();
    ASSERT_NO_FATAL_FAILURE(ClickButton(editor->ToolBar(), kCmdRotateRight));
    ASSERT_EQ(document->GetCurrentImage()->Width(), journey::kCameraHeight);
    ASSERT_EQ(document->GetCurrentImage()->Height(), journey::kCameraWidth);

    // The crop tool from the tool bar: a frame dragged from (200, 300) to
    // (1800, 2700), a click inside it.
    editor->OnIdle();
    ASSERT_NO_FATAL_FAILURE(ClickButton(editor->ToolBar(), kCmdCropTool));
    Drag(*view, At(*view, 200, 300), At(*view, 1800, 2700));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 1000, 1500));
    const int width = document->GetCurrentImage()->Width(), height = document->GetCurrentImage()->Height();
    // The view shows the picture reduced, so the frame's corners fall on its pixels' steps.
    EXPECT_NEAR(width, 1600, 40);
    EXPECT_NEAR(height, 2400, 40);
    const QImage cropped = Picture(Rgb(document->GetCurrentImage()), width, height);
    Shot(editor, "3-editor-cropped");

    // The text tool, as its command arrives (no menu carries it): the
    // add-text dialog asks for the text, typed in and confirmed with OK.
    bool asked = false;
    zvtest::AnswerNextModal<QDialog>([&](QDialog* shown) {
        auto* dialog = dynamic_cast<GQXAddTextDialog*>(shown);
        ASSERT_NE(dialog, nullptr) << "the add-text dialog";
        asked = true;
        // Large enough to read on the print: the size typed into the font chooser's size field.
        QLineEdit* size = nullptr;
        for (QLineEdit* field : dialog->Fonts()->findChildren<QLineEdit*>())
            if (field->validator())
                size = field;
        ASSERT_NE(size, nullptr) << "the font chooser's size field";
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("120"));
        QTest::keyClicks(dialog->TextBox(), QStringLiteral("Happy holidays"));
        Shot(dialog, "3-editor-text-dialog");
        QTest::mouseClick(dialog->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_TRUE(editor->RouteCommand(GQXToolSimpleText::kCommand));
    ASSERT_TRUE(asked);
    auto* text = dynamic_cast<GQXToolSimpleText*>(GQXToolManager::GetInstance()->GetCurrentTool());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->Item(), nullptr);
    // Dragged from the top-left to the middle of the picture, painted in by a click outside it.
    const GQRect placed = text->TextRect();
    Drag(*view, At(*view, placed.left + 8, placed.top + 8), At(*view, width / 4 + 8, height / 2 + 8));
    const GQRect moved = text->TextRect();
    EXPECT_GT(moved.left, width / 8) << "the text was dragged";
    Shot(editor, "3-editor-text");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, width / 2, 100));
    ASSERT_EQ(GQXToolManager::GetInstance()->GetCurrentTool(), nullptr) << "the text is painted in";
    const QImage edited = Picture(Rgb(document->GetCurrentImage()), width, height);
    const QRect place(moved.left, moved.top, moved.Width(), moved.Height());
    ASSERT_GT(MeanDifference(edited, cropped, place), 10) << "the text shows in the picture";
    Shot(editor, "3-editor-edited");

    // File > Save over the order's copy (OK to overwrite), then File > Close.
    messages.Answer(platform::MessageAnswer::Ok);
    ASSERT_NO_FATAL_FAILURE(Choose(editor->MenuBar(), kCmdSave));
    ASSERT_FALSE(document->IsModified());
    QPointer<QWidget> closing(editor);
    ASSERT_NO_FATAL_FAILURE(Choose(editor->MenuBar(), kCmdClose));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop would
    ASSERT_TRUE(closing.isNull() || !closing->isVisible()) << "the editor window closed";

    // The order pane shows the edited picture: tall now, the text in it.
    std::vector<double> shownMeans, wantMeans;
    const bool shown = zvtest::WaitFor(
        [&] {
            Idle(1);
            const auto [after, want] = PaneThumbnail(name, edited);
            if (after.isNull())
                return false;
            shownMeans = journey::CellMeans(after, 3, 3);
            wantMeans = journey::CellMeans(want, 3, 3);
            return LargestDifference(shownMeans, wantMeans) < 12;
        },
        20s);
    Shot(Frame(), "3-edited-in-order");
    ASSERT_TRUE(shown) << "the order pane's thumbnail is not the edited picture's: "
                       << LargestDifference(shownMeans, wantMeans) << " apart";
    EXPECT_GT(LargestDifference(journey::CellMeans(before, 3, 3), wantMeans), 30) << "it was another before";

    // Sent, the picture is cut to the print's proportions as its default crop cuts it.
    const GQRect crop = DefaultCrop(width, height);
    const QRect kept(crop.left, crop.top, crop.Width(), crop.Height());
    expected[1] = edited.copy(kept);
    withoutText = cropped.copy(kept);
    textPlace = place.translated(-kept.topLeft()).intersected(QRect(QPoint(), kept.size()));
}

namespace {

// One field of a wizard page and what the user puts there: typed into a
// text field, or typed at a list (the state) to pick the entry.
struct Entry {
    int id;
    const char* text;
    bool list = false;
};

void FillIn(QWidget* page, std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries) {
        if (entry.list) {
            auto* box = FindControl<QComboBox>(page, entry.id);
            ASSERT_NE(box, nullptr) << "control " << entry.id;
            box->setFocus();
            QTest::keyClicks(box, entry.text);
            EXPECT_EQ(box->currentText(), entry.text);
            continue;
        }
        auto* field = FindControl<QLineEdit>(page, entry.id);
        ASSERT_NE(field, nullptr) << "control " << entry.id;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, entry.text);
    }
}

// The wizard as a new customer fills it: who orders, where the prints go
// (another address), and a card.
void FillInTheWizard(QuelvarPropertySheet* wizard)
{
    ASSERT_EQ(wizard->currentPage(), wizard->Billing());
    FillIn(wizard->Billing(), {{1820, "Ada"}, {1822, "Quill"}, {1823, "1 Main St"}, {2088, "Seattle"},
                               {2091, "USA"}, {2089, "WA", true}, {2090, "98101"},
                               {QuelvarBillPage::kEMailId, "ada@example.com"}});
    Shot(wizard, "4-wizard-billing");
    QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);

    ASSERT_EQ(wizard->currentPage(), wizard->Shipping());
    FillIn(wizard->Shipping(), {{2095, "Grace"}, {2097, "Quill"}, {2098, "7 Harbour Rd"}, {2101, "Portland"},
                                {2104, "USA"}, {2102, "OR", true}, {2103, "97201"}});
    Shot(wizard, "4-wizard-shipping");
    QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);

    QuelvarPaymentPage* payment = wizard->Payment();
    ASSERT_EQ(wizard->currentPage(), payment);
    FillIn(payment, {{QuelvarPaymentPage::kCardNumberId, kCardNumber}});
    FindControl<QComboBox>(payment, QuelvarPaymentPage::kMonthId)->setCurrentIndex(11);
    FindControl<QComboBox>(payment, QuelvarPaymentPage::kYearId)->setCurrentIndex(2);
    Shot(wizard, "4-wizard-payment");
    QTest::mouseClick(wizard->button(QWizard::FinishButton), Qt::LeftButton);
}

} // namespace

void Journey::SendTheOrder()
{
    FolderEvents events(orders);
    bool wizardShown = false, priceShown = false;
    zvtest::AnswerNextModal<QuelvarPropertySheet>([&](QuelvarPropertySheet* wizard) {
        wizardShown = true;
        FillInTheWizard(wizard);
        if (wizard->isVisible())
            wizard->reject();
    });
    zvtest::AnswerNextModal<QuelvarPriceDlg>([&](QuelvarPriceDlg* price) {
        priceShown = true;
        Shot(price, "4-price");
        price->accept();
    });
    GQTransBitmapButton* send = OrderButton(GQXQuelvarOrderContactSheet::kCmdSend);
    Idle();
    ASSERT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(wizardShown);
    ASSERT_TRUE(priceShown);
    // Whatever Uplinker does meanwhile, the folder is read as Send left it.
    std::vector<std::string> made = orderfolders::List(orders);
    ASSERT_EQ(made.size(), 1u) << "one order folder";
    folder = made.front();
    orderData = zvtest::ReadFile(folder + "order.dat");
    for (const char* name : {"PIC01.NVQ", "PIC02.NVQ", "PIC03.NVQ"})
        pictures.push_back(zvtest::ReadFile(folder + name));

    // The order folder entered the order folder whole, by one rename.
    const std::string orderName = std::filesystem::path(folder.substr(0, folder.size() - 1)).filename();
    std::vector<uint32_t> arrivals;
    for (const auto& [mask, entry] : events.Take())
        if (entry == orderName)
            arrivals.push_back(mask & (IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM));
    EXPECT_EQ(arrivals, std::vector<uint32_t> {IN_MOVED_TO}) << orderName << " appeared by a rename only";
    EXPECT_EQ(app.OrderContactSheet()->ItemCount(), 0) << "the order left the order pane";
    bool thanked = false;
    for (const platform::MessageRequest& shown : messages.shown)
        thanked |= shown.id == 41481;
    EXPECT_TRUE(thanked) << "the thanks for the order";
    Idle();
    Shot(Frame(), "4-sent");
}

void Journey::CheckTheOrderFolder()
{
    ASSERT_FALSE(orderData.empty());
    EXPECT_NE(orderData.find("BILL.BANK.CARD=" + std::string(kCardNumber)), std::string::npos);
    EXPECT_NE(orderData.find("Seattle"), std::string::npos);
    EXPECT_NE(orderData.find("Portland"), std::string::npos);
    // Each picture decodes to its source, as the default crop (the whole of
    // a 3:2 picture) left it, or to the edited picture.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const std::string pic = "PIC0" + std::to_string(i + 1);
        ASSERT_FALSE(pictures[i].empty()) << pic;
        const QImage decoded = DecodeNvq(folder + pic + ".NVQ");
        ASSERT_FALSE(decoded.isNull()) << pic << " decodes";
        EXPECT_EQ(decoded.size(), expected[i].size()) << pic;
        const auto got = journey::CellMeans(decoded, 6, 4);
        for (std::size_t other = 0; other < chosen.size(); ++other) {
            const auto want = journey::CellMeans(expected[other], 6, 4);
            if (other == i)
                EXPECT_LT(LargestDifference(got, want), 6) << pic << " is " << chosen[i];
            else
                EXPECT_GT(LargestDifference(got, want), 20) << pic << " is not " << chosen[other];
        }
        if (i == 1 && !textPlace.isEmpty() && decoded.size() == expected[i].size()) {
            const double withText = MeanDifference(decoded, expected[i], textPlace);
            EXPECT_LT(withText, 6) << pic << " holds the text as the editor painted it";
            EXPECT_GT(MeanDifference(decoded, withoutText, textPlace), 2 * withText + 5) << pic << " holds the text";
        }
    }
}

void Journey::CheckTheServiceHoldsTheOrder()
{
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            QApplication::processEvents();
            return zvtest::FilesIn(folder) == std::vector<std::string> {"order.log"};
        },
        150s))
        << "the order folder still holds " << zvtest::FilesIn(folder).size() << " files";
    const std::vector<int> rolls = peer.StoredRolls();
    ASSERT_EQ(rolls.size(), 1u) << "one roll";
    const int roll = rolls.front();
    EXPECT_TRUE(peer.StoredHeader(roll) == orderData) << "order.dat as it was";
    const std::string log = peer.RequestLog();
    for (std::size_t n = 1; n <= pictures.size(); ++n) {
        const std::string stored = std::to_string(roll) + "_0" + std::to_string(n) + ".NVQ";
        EXPECT_TRUE(peer.StoredPicture(roll, stored) == pictures[n - 1]) << stored << " as it was";
        EXPECT_EQ(Occurrences(log, "STOR " + std::to_string(roll) + "/" + stored + " "), 1) << stored << " once";
        const std::string confirmed = "EndOfImage.asp?File=" + std::to_string(roll) + "_0" + std::to_string(n) + ".nvq&";
        EXPECT_EQ(Occurrences(log, confirmed), 1) << stored << " confirmed once";
    }
    EXPECT_EQ(Occurrences(log, "StartOfRoll.asp"), 1) << log;
    EXPECT_EQ(Occurrences(log, "PUT "), 1) << "order.dat once";
}

std::vector<QStringList> Journey::SentOrders(const std::string& shot)
{
    std::vector<QStringList> rows;
    zvtest::AnswerNextModal<QuelvarMyOrders>([&](QuelvarMyOrders* myOrders) {
        QTabBar* tabs = myOrders->Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(QuelvarMyOrders::kSentPage).center());
        QApplication::processEvents();
        QTreeWidget* list = myOrders->SentPage()->List();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            rows.emplace_back();
            for (int column = 0; column < list->columnCount(); ++column)
                rows.back() << list->topLevelItem(row)->text(column);
        }
        Shot(myOrders, shot);
        myOrders->reject();
    });
    QTest::mouseClick(OrderButton(GQXQuelvarOrderContactSheet::kCmdMyOrders), Qt::LeftButton);
    return rows;
}

} // namespace

TEST_F(Journey, FromAFolderOfPhotosToTheService)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheFolder());
    ASSERT_NO_FATAL_FAILURE(AddThreeToTheOrder());
    ASSERT_NO_FATAL_FAILURE(EditAnOrderPicture());
    // The service takes no picture's bytes until the folder is read.
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-data", "kind": "hold:0"}]})"));
    ASSERT_NO_FATAL_FAILURE(SendTheOrder());
    ASSERT_NO_FATAL_FAILURE(CheckTheOrderFolder());
    ASSERT_TRUE(peer.SetSwitches("{}"));

    // Step 5: Uplinker was told and uploads; My Orders lists the order as sent.
    ASSERT_NO_FATAL_FAILURE(CheckTheServiceHoldsTheOrder());
    const int roll = peer.StoredRolls().front();
    const std::vector<QStringList> sent = SentOrders("5-myorders");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.front().contains(QString::number(roll))) << sent.front().join(" | ").toStdString();
    EXPECT_TRUE(zvtest::WaitFor([&] { Idle(1); return !app.OrderContactSheet()->IsMyOrdersFlashing(); }, 10s))
        << "My Orders still flashes for a sent order";
    Shot(Frame(), "5-uploaded");

    // Step 7: the card number went out in order.dat and is nowhere else:
    // not in any file the programs or the peer keep (the settings file
    // included), not on standard error, not in the peer's request log.
    app.ExitInstance();
    started = false;
    EXPECT_EQ(Occurrences(peer.RequestLog(), kCardNumber), 0);
    EXPECT_EQ(Occurrences(standardError.Text(), kCardNumber), 0);
    const std::string storedHeader = peer.StoredHeader(roll);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zvtest::TestHome())) {
        if (!entry.is_regular_file() || entry.path().string().rfind(photos.path, 0) == 0)
            continue;
        const std::string content = zvtest::ReadFile(entry.path().string());
        if (content.find(kCardNumber) == std::string::npos)
            continue;
        EXPECT_TRUE(content == storedHeader) << entry.path() << " holds the card number";
    }
}

// Uplinker dies (SIGKILL) while the service holds the third picture half
// read, and is started again: the roll resumes, the order arrives once and
// whole, and no picture or header is sent twice.
TEST_F(Journey, UplinkerKilledMidPictureResumesTheRollWithoutSendingAnythingTwice)
{
    road = "journey-killed";
    ASSERT_NO_FATAL_FAILURE(OpenTheFolder());
    ASSERT_NO_FATAL_FAILURE(AddThreeToTheOrder());
    // Every data connection is held once 1 MB has come: only the busy third picture is that large.
    constexpr std::size_t kHoldAt = 1'000'000;
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-data", "kind": "hold:1000000"}]})"));
    ASSERT_NO_FATAL_FAILURE(SendTheOrder());
    const std::string sizes = std::to_string(pictures[0].size()) + ", " + std::to_string(pictures[1].size()) + ", " +
                              std::to_string(pictures[2].size());
    ASSERT_TRUE(pictures[0].size() < kHoldAt && pictures[1].size() < kHoldAt && pictures[2].size() > kHoldAt)
        << sizes;
    ASSERT_TRUE(zvtest::WaitFor([&] { return peer.RequestLog().find("FTP-HOLD") != std::string::npos; }, 120s))
        << peer.RequestLog();
    // The service holds the first two pictures and part of the third.
    const std::string held = peer.RequestLog();
    EXPECT_EQ(Occurrences(held, "_01.NVQ "), 1) << held;
    EXPECT_EQ(Occurrences(held, "_02.NVQ "), 1) << held;
    EXPECT_EQ(Occurrences(held, "_03.NVQ "), 0) << held;

    const pid_t killed = UplinkerPid();
    ASSERT_GT(killed, 0);
    zvtest::EndProcess(killed, SIGKILL, 10s);
    ASSERT_TRUE(zvtest::WaitFor([&] { return UplinkerPid() == 0; }, 30s)) << "the killed Uplinker left the bus";
    ASSERT_TRUE(peer.SetSwitches("{}"));
    Shot(Frame(), "6-killed");

    // The user starts Uplinker again.
    zvtest::ChildProcess uplinker(programFolder + "uplinker");
    ASSERT_NO_FATAL_FAILURE(CheckTheServiceHoldsTheOrder());
    const std::string log = peer.RequestLog();
    EXPECT_EQ(Occurrences(log, "ContinueRoll.asp"), 1) << log;
    EXPECT_EQ(Occurrences(log, "EndOfHeader.asp"), 1) << log;
    EXPECT_EQ(Occurrences(log, "EndOfRoll.asp"), 1) << log;
    const std::vector<QStringList> sent = SentOrders("6-myorders");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.front().contains(QString::number(peer.StoredRolls().front())));
}
