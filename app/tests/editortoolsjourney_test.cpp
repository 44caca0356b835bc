// A picture edited in Quelvar with the free-rotate and text tools: opened
// from a JPEG, a selection turned and applied, a line of text added through
// the add-text dialog and painted in, saved, and opened again; the file holds
// what the tools showed.
#include "answermodal.h"
#include "gqxaddtextdialog.h"
#include "gqximage.h"
#include "gqximagedocument.h"
#include "gqximageframewindow.h"
#include "gqximageview.h"
#include "gqxtextdisplayitem.h"
#include "gqxtoolmanager.h"
#include "gqxtoolrotate.h"
#include "gqxtoolsimpletext.h"
#include "mainframe.h"
#include "quelvartestapp.h"

#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned kCmdSelectRectangle = 33421;

std::vector<uint8_t> Rgb(GQXImage* image)
{
    std::vector<uint8_t> rgb(std::size_t(image->Width()) * image->Height() * 3);
    const GQRect whole = image->Bounds();
    EXPECT_EQ(image->ReadRect(rgb.data(), image->Width() * 3, &whole, ChannelsRGB, 1), 0);
    return rgb;
}

// A light ground with a square whose top half is red and bottom half blue:
// a turn shows in where the two halves went.
QImage Picture()
{
    QImage picture(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool square = x >= 40 && x < 100 && y >= 40 && y < 100;
            picture.setPixel(x, y, !square ? qRgb(225, 220, 200) : y < 70 ? qRgb(200, 30, 30) : qRgb(30, 40, 200));
        }
    return picture;
}

struct EditorToolsJourney : QuelvarStarted {
    GQXImageFrameWindow* Open(const std::string& path)
    {
        app.OpenDocumentFile(path);
        QApplication::processEvents();
        auto frames = app.GetMainFrame()->TopLevelFrames();
        return frames.empty() ? nullptr : dynamic_cast<GQXImageFrameWindow*>(frames.back());
    }
    QPoint At(int x, int y) const
    {
        GQPoint client;
        view->ImageToClient(GQPoint{int16_t(x), int16_t(y)}, client, false);
        return QPoint(client.x, client.y);
    }
    QPoint At(GQPoint p) const { return At(p.x, p.y); }
    void Drag(QPoint from, QPoint to)
    {
        QWidget* port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    }
    void Screenshot(const char* name)
    {
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
        QApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_SCREENSHOT_DIR "/") + QLatin1String(name)));
    }

    GQXImageFrameWindow* frame = nullptr;
    GQXImageView* view = nullptr;
};

int Red(const std::vector<uint8_t>& rgb, int width, int x, int y) { return rgb[(std::size_t(y) * width + x) * 3]; }
int Blue(const std::vector<uint8_t>& rgb, int width, int x, int y) { return rgb[(std::size_t(y) * width + x) * 3 + 2]; }

TEST_F(EditorToolsJourney, RotateASelectionAddATextSaveAndReopen)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("square.jpg").toStdString();
    ASSERT_TRUE(Picture().save(QString::fromStdString(path), "JPG", 95));

    frame = Open(path);
    ASSERT_NE(frame, nullptr);
    view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    GQXImageDocument* doc = view->GetImageDocument();
    ASSERT_EQ(doc->GetCurrentImage()->Width(), 200);

    // The square selected, then the rotate tool as the user's command selects it.
    ASSERT_TRUE(frame->RouteCommand(kCmdSelectRectangle));
    Drag(At(40, 40), At(100, 100));
    ASSERT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
    ASSERT_TRUE(frame->RouteCommand(GQXToolRotate::kCommand));
    auto* rotate = dynamic_cast<GQXToolRotate*>(GQXToolManager::GetInstance()->GetCurrentTool());
    ASSERT_NE(rotate, nullptr);
    Screenshot("editor-journey-rotate-outline.png");

    // The axis marker right of the centre dragged straight below it: a quarter turn clockwise.
    const GQPoint centre = rotate->Outline()[GQXToolRotate::kCentre];
    Drag(At(rotate->Outline()[GQXToolRotate::kP4]), At(centre.x, centre.y + 25));
    ASSERT_TRUE(rotate->HasPreview());
    EXPECT_EQ(std::abs(rotate->AccumulatedAngle()), 900);
    Screenshot("editor-journey-rotate-preview.png");
    // A click inside the outline applies the turn and the tool leaves.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(centre.x - 5, centre.y - 5));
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
    Drag(At(placed.left + 4, placed.top + 4), At(placed.left + 4 + 110, placed.top + 4 + 105));
    const GQRect textRect = text->TextRect();
    EXPECT_EQ(textRect.left, 110);
    EXPECT_EQ(textRect.top, 105);
    Screenshot("editor-journey-text-placed.png");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(20, 20));
    EXPECT_EQ(GQXToolManager::GetInstance()->GetCurrentTool(), nullptr);
    EXPECT_FALSE(doc->IsFloating()) << "the text's commit laid the turned piece in";
    Screenshot("editor-journey-edited.png");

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

    // Saved to its file, the window closed, the file opened again.
    doc->Save();
    ASSERT_EQ(doc->LastSaveResult(), 0);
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
    Screenshot("editor-journey-reopened.png");
}

} // namespace
