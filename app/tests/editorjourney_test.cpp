// Pictures edited in Quelvar's editor windows as a user edits them: through
// the main window's File Open, the editor's menu and tool bar, Save, Save As
// and Close; a selection turned with the rotate tool and a text added with
// the text tool, saved and opened again.
#include "editorinput.h"
#include "quelvartestapp.h"

#include "editor/document/gqximagedocument.h"
#include "editor/frame/gqximageframewindow.h"
#include "editor/text/gqxaddtextdialog.h"
#include "editor/tools/gqxtoolrotate.h"
#include "editor/tools/gqxtoolsimpletext.h"
#include "editor/view/gqximageview.h"
#include "framework/app/gqxdocframewindow.h"
#include "framework/app/gqxtoolmanager.h"
#include "imaging/image/gqximage.h"
#include "platform/docview/mainframe.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/scriptedmessages.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace editorinput;

constexpr unsigned kCmdFileOpen = 57601;
constexpr unsigned kCmdClose = 57602;
constexpr unsigned kCmdSave = 57603;
constexpr unsigned kCmdSaveAs = 57604;
constexpr unsigned kCmdUndo = 57643;
constexpr unsigned kCmdGrayScale = 33417;
constexpr unsigned kCmdRotateLeft = 32889;
constexpr unsigned kCmdSelectRectangle = 33421;
constexpr unsigned kCmdCropTool = 33430;
constexpr unsigned kCmdFlipHorizontal = 33408;
constexpr unsigned kCmdRedEye = 33739;

// A JPEG of the picture, written at high quality so pixels compare closely.
std::string WriteJpeg(const QTemporaryDir& folder, const char* name, const QImage& picture)
{
    const std::string path = folder.filePath(name).toStdString();
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "JPG", 95));
    return path;
}

// A light ground with a square whose top half is red and bottom half blue:
// a turn shows in where the two halves went.
QImage Square()
{
    QImage picture(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool square = x >= 40 && x < 100 && y >= 40 && y < 100;
            picture.setPixel(x, y, !square ? qRgb(225, 220, 200) : y < 70 ? qRgb(200, 30, 30) : qRgb(30, 40, 200));
        }
    return picture;
}

void Screenshot(QWidget& window, const char* name)
{
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(ZV_SCREENSHOT_DIR "/") + QLatin1String(name)));
}

int Red(const std::vector<uint8_t>& rgb, int width, int x, int y) { return rgb[(std::size_t(y) * width + x) * 3]; }
int Blue(const std::vector<uint8_t>& rgb, int width, int x, int y) { return rgb[(std::size_t(y) * width + x) * 3 + 2]; }

struct EditorJourney : QuelvarStarted {
    // File > Open in the main window, the picture chosen in the open dialog.
    GQXImageFrameWindow* Open(const std::string& path)
    {
        QApplication::processEvents();
        const std::size_t before = app.GetMainFrame()->TopLevelFrames().size();
        zvtest::AnswerFileDialog(path);
        Choose(app.GetMainFrame()->menuBar(), kCmdFileOpen);
        auto frames = app.GetMainFrame()->TopLevelFrames();
        return frames.size() > before ? dynamic_cast<GQXImageFrameWindow*>(frames.back()) : nullptr;
    }
};

// The whole road of one picture: opened by File Open, cropped with the crop
// tool from the menu, its red eye fixed with the tool bar's Red Eye, flipped
// by a filter from the menu, saved, closed and opened again with the edits.
TEST_F(EditorJourney, OpenEditSaveCloseAndReopen)
{
    zvtest::ScriptedMessages messages;
    // Skin with a red pupil of radius 6 around (80, 50).
    QTemporaryDir folder;
    QImage portrait(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            portrait.setPixel(x, y, std::hypot(x - 80, y - 50) <= 6 ? qRgb(190, 30, 40) : qRgb(210, 160, 140));
    const std::string path = WriteJpeg(folder, "portrait.jpg", portrait);

    GQXImageFrameWindow* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    GQXImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    GQXImageDocument* doc = view->GetImageDocument();
    ASSERT_EQ(doc->GetCurrentImage()->Width(), 120);
    Screenshot(*frame, "editor-journey-redeye-opened.png");

    // Tools > Crop, a frame dragged from (20, 10) to (110, 80), a click inside it.
    Choose(frame->MenuBar(), kCmdCropTool);
    Drag(*view, At(*view, 20, 10), At(*view, 110, 80));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 60, 40));
    const int w = doc->GetCurrentImage()->Width(), h = doc->GetCurrentImage()->Height();
    ASSERT_EQ(w, 90);
    ASSERT_EQ(h, 70);

    // The tool bar's Red Eye, a click on the pupil (now at 60, 40).
    frame->OnIdle();
    QAction* redEye = nullptr;
    for (QAction* a : frame->ToolBar()->actions())
        if (a->data().toUInt() == kCmdRedEye)
            redEye = a;
    ASSERT_NE(redEye, nullptr);
    ASSERT_TRUE(redEye->isEnabled());
    redEye->trigger();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 60, 40));
    ASSERT_LT(Rgb(doc->GetCurrentImage())[(40 * w + 60) * 3], 100) << "the pupil is red no more";

    // Image > Flip > Horizontal: the pupil moves to (29, 40), and the window shows it there.
    Choose(frame->MenuBar(), kCmdFlipHorizontal);
    const std::vector<uint8_t> edited = Rgb(doc->GetCurrentImage());
    ASSERT_LT(edited[(40 * w + 29) * 3], 100);
    EXPECT_LT(qRed(view->WindowSurface()->pixel(At(*view, 29, 40))), 100) << "the window shows the edited picture";
    Screenshot(*frame, "editor-journey-redeye-edited.png");

    // File > Save (OK to overwrite), then File > Close.
    messages.Answer(platform::MessageAnswer::Ok);
    Choose(frame->MenuBar(), kCmdSave);
    ASSERT_FALSE(doc->IsModified());
    QPointer<QWidget> closing(frame);
    Choose(frame->MenuBar(), kCmdClose);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop would
    EXPECT_TRUE(closing.isNull() || !closing->isVisible()) << "the editor window closed";
    EXPECT_TRUE(app.GetMainFrame()->TopLevelFrames().empty());

    // Opened again: the saved picture, edits and all, as JPEG keeps it.
    GQXImageFrameWindow* again = Open(path);
    ASSERT_NE(again, nullptr);
    GQXImage* reopened = again->ActiveImageView()->GetImageDocument()->GetCurrentImage();
    ASSERT_EQ(reopened->Width(), w);
    ASSERT_EQ(reopened->Height(), h);
    const std::vector<uint8_t> read = Rgb(reopened);
    int largest = 0;
    long total = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        largest = std::max(largest, std::abs(read[i] - edited[i]));
        total += std::abs(read[i] - edited[i]);
    }
    EXPECT_LT(largest, 48) << "JPEG's loss only";
    EXPECT_LT(double(total) / double(read.size()), 3.0);
    EXPECT_LT(read[(40 * w + 29) * 3], 100) << "the fixed pupil, flipped";
    Screenshot(*again, "editor-journey-redeye-reopened.png");
}

// File > Open works while the disk browser is the active window (as at
// start): the chosen picture opens in an editor window of its own, at the
// largest zoom that shows all of it in the room the main window offers.
TEST_F(EditorJourney, FileOpenShowsThePictureInItsOwnWindowAtTheFirstZoomThatFits)
{
    ASSERT_NE(app.GetMainFrame()->MDIGetActive(), nullptr) << "the disk browser is active";
    QTemporaryDir folder;
    QImage large(2400, 1800, QImage::Format_RGB32);
    large.fill(qRgb(90, 140, 200));
    const std::string path = WriteJpeg(folder, "large.jpg", large);

    GQXImageFrameWindow* frame = Open(path);
    ASSERT_NE(frame, nullptr) << "File Open opened no editor window";
    EXPECT_TRUE(frame->isVisible());
    GQXImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetImageDocument()->GetPathName(), path);
    EXPECT_EQ(view->GetImageDocument()->GetCurrentImage()->Width(), 2400);

    int16_t num = 0, den = 0;
    view->GetZoom(num, den);
    ASSERT_EQ(num, 1);
    ASSERT_GT(den, 1) << "a picture larger than the room opens reduced";
    const QRect room = GQXDocFrameWindow::LargestClientRect(*frame);
    EXPECT_TRUE(2400 / den <= room.width() && 1800 / den <= room.height()) << "1/" << den << " fits";
    EXPECT_FALSE(2400 / (den - 1) <= room.width() && 1800 / (den - 1) <= room.height()) << "1/" << den - 1 << " fits too";
    EXPECT_TRUE(frame->windowTitle().endsWith(QStringLiteral(" (%1%)").arg(100 / den))) << frame->windowTitle().toStdString();
}

// File > Close of an edited picture asks first: Cancel keeps the window and
// the edit, No closes it and leaves the file as it was.
TEST_F(EditorJourney, CloseAsksBeforeDroppingAnEdit)
{
    zvtest::ScriptedMessages messages;
    QTemporaryDir folder;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(qRgb(220, 40, 40));
    const std::string path = WriteJpeg(folder, "red.jpg", red);
    GQXImageFrameWindow* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    GQXImageDocument* doc = frame->ActiveImageView()->GetImageDocument();
    Choose(frame->MenuBar(), kCmdGrayScale);

    messages.Answer(platform::MessageAnswer::Cancel);
    Choose(frame->MenuBar(), kCmdClose);
    ASSERT_EQ(app.GetMainFrame()->TopLevelFrames().size(), 1u) << "Cancel keeps the window";
    EXPECT_TRUE(doc->IsModified());

    messages.Answer(platform::MessageAnswer::No);
    QPointer<QWidget> closing(frame);
    Choose(frame->MenuBar(), kCmdClose);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop would
    EXPECT_TRUE(closing.isNull() || !closing->isVisible());
    EXPECT_TRUE(app.GetMainFrame()->TopLevelFrames().empty());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_GT(QImage(QString::fromStdString(path)).pixelColor(20, 15).red(), 150) << "not saved";
}

// Save from the editor window's menu writes the edited picture over its
// file once the overwrite prompt is answered OK; Save As writes a new file
// and the document follows it.
TEST_F(EditorJourney, SaveAndSaveAsFromTheEditorWindowWriteTheEditedPicture)
{
    zvtest::ScriptedMessages messages;
    QTemporaryDir folder;
    QImage colours(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            colours.setPixel(x, y, x < 32 ? qRgb(220, 40, 40) : qRgb(40, 60, 220));
    const std::string path = WriteJpeg(folder, "colours.jpg", colours);
    GQXImageFrameWindow* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    GQXImageDocument* doc = frame->ActiveImageView()->GetImageDocument();
    QMenuBar* menu = frame->MenuBar();

    Choose(menu, kCmdGrayScale);
    ASSERT_TRUE(doc->IsModified());
    messages.Answer(platform::MessageAnswer::Cancel);
    Choose(menu, kCmdSave);
    EXPECT_TRUE(doc->IsModified()) << "Cancel at the overwrite prompt saves nothing";
    EXPECT_TRUE(QImage(QString::fromStdString(path)).pixelColor(10, 10).red() > 150) << "the file as it was";

    messages.Answer(platform::MessageAnswer::Ok);
    Choose(menu, kCmdSave);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].id, 9103u);
    EXPECT_FALSE(doc->IsModified());
    const QImage saved(QString::fromStdString(path));
    ASSERT_EQ(saved.size(), QSize(64, 48));
    for (QPoint p : {QPoint(10, 10), QPoint(50, 30)}) {
        const QColor c = saved.pixelColor(p);
        EXPECT_LE(std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()), 6) << "gray at " << p.x();
    }
    EXPECT_NE(saved.pixelColor(10, 10).red(), saved.pixelColor(50, 30).red()) << "two grays, not one";
    emit MenuItem(menu, kCmdSave).first->aboutToShow();
    EXPECT_FALSE(MenuItem(menu, kCmdSave).second->isEnabled()) << "nothing left to save";
    EXPECT_FALSE(MenuItem(menu, kCmdUndo).second->isEnabled()) << "a save keeps only the saved state";

    // Save As, after one more edit: a new file, the old one as saved.
    Choose(menu, kCmdRotateLeft);
    const std::string copy = folder.filePath("copy.jpg").toStdString();
    zvtest::AnswerFileDialog(copy);
    Choose(menu, kCmdSaveAs);
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(QImage(QString::fromStdString(copy)).size(), QSize(48, 64));
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(64, 48));
    EXPECT_TRUE(frame->windowTitle().startsWith("copy.jpg")) << frame->windowTitle().toStdString();
}


// A selection turned with the rotate tool and a text added with the text
// tool and its dialog (both selected by their commands, as the editor's menu
// carries neither), saved from the window and opened again: the file holds
// what the tools showed.
TEST_F(EditorJourney, RotateASelectionAddATextSaveAndReopen)
{
    zvtest::ScriptedMessages messages;
    QTemporaryDir folder;
    const std::string path = WriteJpeg(folder, "square.jpg", Square());

    GQXImageFrameWindow* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    GQXImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    GQXImageDocument* doc = view->GetImageDocument();
    ASSERT_EQ(doc->GetCurrentImage()->Width(), 200);

    // The square selected, then the rotate tool as the user's command selects it.
    ASSERT_TRUE(frame->RouteCommand(kCmdSelectRectangle));
    Drag(*view, At(*view, 40, 40), At(*view, 100, 100));
    ASSERT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
    ASSERT_TRUE(frame->RouteCommand(GQXToolRotate::kCommand));
    auto* rotate = dynamic_cast<GQXToolRotate*>(GQXToolManager::GetInstance()->GetCurrentTool());
    ASSERT_NE(rotate, nullptr);
    Screenshot(*frame, "editor-journey-rotate-outline.png");

    // The axis marker right of the centre dragged straight below it: a quarter turn clockwise.
    const GQPoint centre = rotate->Outline()[GQXToolRotate::kCentre];
    const GQPoint marker = rotate->Outline()[GQXToolRotate::kP4];
    Drag(*view, At(*view, marker.x, marker.y), At(*view, centre.x, centre.y + 25));
    ASSERT_TRUE(rotate->HasPreview());
    EXPECT_EQ(std::abs(rotate->AccumulatedAngle()), 900);
    Screenshot(*frame, "editor-journey-rotate-preview.png");
    // A click inside the outline applies the turn and the tool leaves.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, centre.x - 5, centre.y - 5));
    EXPECT_EQ(GQXToolManager::GetInstance()->GetCurrentTool(), nullptr);

    // The text tool asks for its text; typed and confirmed with Enter.
    zvtest::AnswerNextModal<QDialog>([](QDialog* shown) {
        auto* dialog = dynamic_cast<GQXAddTextDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->TextBox(), QStringLiteral("Hello"));
        QTest::keyClick(dialog->TextBox(), Qt::Key_Return);
    });
    ASSERT_TRUE(frame->RouteCommand(GQXToolSimpleText::kCommand));
    auto* text = dynamic_cast<GQXToolSimpleText*>(GQXToolManager::GetInstance()->GetCurrentTool());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->Item(), nullptr);
    // Placed at the top-left, dragged below the square, painted in by a click outside it.
    const GQRect placed = text->TextRect();
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    Drag(*view, At(*view, placed.left + 4, placed.top + 4), At(*view, placed.left + 4 + 110, placed.top + 4 + 105));
    const GQRect textRect = text->TextRect();
    EXPECT_EQ(textRect.left, 110);
    EXPECT_EQ(textRect.top, 105);
    Screenshot(*frame, "editor-journey-text-placed.png");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 20, 20));
    EXPECT_EQ(GQXToolManager::GetInstance()->GetCurrentTool(), nullptr);
    EXPECT_FALSE(doc->IsFloating()) << "the text's commit laid the turned piece in";
    Screenshot(*frame, "editor-journey-edited.png");

    // What the tools showed: the square turned clockwise (red now on the
    // right, blue on the left) and dark letters in the text's place.
    GQXImage* edited = doc->GetCurrentImage();
    ASSERT_EQ(edited->Width(), 200);
    const std::vector<uint8_t> shown = Rgb(edited);
    EXPECT_GT(Red(shown, 200, 90, 70), 150);
    EXPECT_LT(Blue(shown, 200, 90, 70), 100);
    EXPECT_GT(Blue(shown, 200, 50, 70), 150);
    EXPECT_LT(Red(shown, 200, 50, 70), 100);
    int dark = 0;
    for (int y = textRect.top; y < textRect.bottom; ++y)
        for (int x = textRect.left; x < textRect.right; ++x)
            dark += Red(shown, 200, x, y) < 80;
    EXPECT_GT(dark, 30) << "the letters are painted in";

    // Saved over its file from the window's menu, the window closed, the file opened again.
    messages.Answer(platform::MessageAnswer::Ok);
    Choose(frame->MenuBar(), kCmdSave);
    EXPECT_FALSE(doc->IsModified());
    frame->close();
    QApplication::processEvents();
    frame = Open(path);
    ASSERT_NE(frame, nullptr);
    view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    GQXImage* reopened = view->GetImageDocument()->GetCurrentImage();
    ASSERT_EQ(reopened->Width(), 200);
    ASSERT_EQ(reopened->Height(), 150);
    const std::vector<uint8_t> read = Rgb(reopened);
    // The JPEG's loss only: small on average, and bounded at the sharp edges.
    long total = 0;
    int worst = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const int d = std::abs(int(read[i]) - int(shown[i]));
        total += d;
        worst = std::max(worst, d);
    }
    EXPECT_LT(double(total) / read.size(), 3.0);
    EXPECT_LT(worst, 120);
    EXPECT_GT(Red(read, 200, 90, 70), 150);
    EXPECT_GT(Blue(read, 200, 50, 70), 150);
    Screenshot(*frame, "editor-journey-reopened.png");
}

} // namespace
