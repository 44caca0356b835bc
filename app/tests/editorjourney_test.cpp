// A picture edited in Quelvar from its opening: the editor's window, a
// selection, a crop to it, and the red-eye tool from the tool bar.
#include "gqximage.h"
#include "gqximagedocument.h"
#include "gqximageframewindow.h"
#include "gqximageview.h"
#include "mainframe.h"
#include "quelvartestapp.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <vector>

namespace {

constexpr unsigned kCmdSelectRectangle = 33421;
constexpr unsigned kCmdCropToSelection = 33524;
constexpr unsigned kCmdRedEye = 33739;

std::vector<uint8_t> Rgb(GQXImage* image)
{
    std::vector<uint8_t> rgb(std::size_t(image->Width()) * image->Height() * 3);
    const GQRect whole = image->Bounds();
    EXPECT_EQ(image->ReadRect(rgb.data(), image->Width() * 3, &whole, ChannelsRGB, 1), 0);
    return rgb;
}

struct EditorJourney : QuelvarStarted {
    // What File Open does with the file chosen.
    GQXImageFrameWindow* Open(const std::string& path)
    {
        app.OpenDocumentFile(path);
        QApplication::processEvents();

        auto frames = app.GetMainFrame()->TopLevelFrames();
        return frames.empty() ? nullptr : dynamic_cast<GQXImageFrameWindow*>(frames.back());
    }
    // Mouse events at picture points, on the view's viewport.
    static QPoint At(GQXImageView& view, int x, int y)
    {
        GQPoint client;
        view.ImageToClient(GQPoint{int16_t(x), int16_t(y)}, client, false);
        return QPoint(client.x, client.y);
    }
};

TEST_F(EditorJourney, OpenSelectCropAndFixARedEyeFromTheToolBar)
{
    // Skin with a red pupil of radius 6 around (80, 50).
    QTemporaryDir folder;
    const std::string path = folder.filePath("portrait.jpg").toStdString();
    QImage portrait(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            portrait.setPixel(x, y, std::hypot(x - 80, y - 50) <= 6 ? qRgb(190, 30, 40) : qRgb(210, 160, 140));
    ASSERT_TRUE(portrait.save(QString::fromStdString(path), "JPG", 95));

    GQXImageFrameWindow* frame = Open(path);
    ASSERT_NE(frame, nullptr);
    GQXImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    GQXImageDocument* doc = view->GetImageDocument();
    ASSERT_EQ(doc->GetCurrentImage()->Width(), 120);

    // A rectangle dragged from (20, 10) to (110, 80), then Crop to it.
    ASSERT_TRUE(frame->RouteCommand(kCmdSelectRectangle));
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, At(*view, 20, 10));
    QMouseEvent move(QEvent::MouseMove, At(*view, 110, 80), port->mapToGlobal(At(*view, 110, 80)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, At(*view, 110, 80));
    ASSERT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
    GQRect selected;
    doc->GetCurrentImage()->GetSelectionBounds(&selected);
    ASSERT_EQ(selected.left, 20);
    ASSERT_EQ(selected.top, 10);
    ASSERT_TRUE(frame->RouteCommand(kCmdCropToSelection));
    const int w = selected.Width(), h = selected.Height();
    ASSERT_EQ(doc->GetCurrentImage()->Width(), w);
    ASSERT_EQ(doc->GetCurrentImage()->Height(), h);

    // The tool bar's Red Eye, a click on the pupil (now at 60, 40).
    frame->OnIdle();
    QAction* redEye = nullptr;
    for (QAction* a : frame->ToolBar()->actions())
        if (a->data().toUInt() == kCmdRedEye)
            redEye = a;
    ASSERT_NE(redEye, nullptr);
    ASSERT_TRUE(redEye->isEnabled());
    redEye->trigger();
    QTest::mouseClick(port, Qt::LeftButton, {}, At(*view, 60, 40));
    const std::vector<uint8_t> edited = Rgb(doc->GetCurrentImage());
    ASSERT_LT(edited[(40 * w + 60) * 3], 100) << "the pupil is red no more";
}

} // namespace
