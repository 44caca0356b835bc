/*
 * Checks the tiling of pictures, the dialog with a picture behind its controls, the bitmap buttons
 * and the button bar. Tiling is tested without a window, by a context that only notes the
 * rectangles it is given. The other tests run on a fixture that creates the QApplication and makes
 * the program's bitmap and string tables current, as pictures and texts are looked up there by
 * number. Drawing is judged from pixels grabbed off the widgets, and button states mostly from the
 * picture that CurrentImage returns.
 */
#include "displaytesting.h"
#include "gqcdialog.h"
#include "gqtransbitmapbutton.h"
#include "gqxscreendc.h"
#include "quelvartoolbar.h"
#include "tileimage.h"

#include "imaging/image/gqxbitmapimage.h"
#include "platform/resourcetables/bitmapresources.h"
#include "platform/resourcetables/resourcestrings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

const platform::BitmapTable& quelvar_bitmaps();
const platform::StringTable& quelvar_strings();

using namespace displaytest;

namespace {

struct Widgets : testing::Test {
    // The members are built before this body runs, so app already exists when the tables are set.
    Widgets()
    {
        platform::SetCurrentBitmapTable(&quelvar_bitmaps());
        platform::SetCurrentStringTable(&quelvar_strings());
    }
    // The tables are global, so they are reset for the next test. Widgets local to a test are gone
    // by then, because the test body ends before its fixture is destroyed.
    ~Widgets() override
    {
        platform::SetCurrentBitmapTable(nullptr);
        platform::SetCurrentStringTable(nullptr);
    }
    int argc = 0;
    QApplication app{argc, nullptr};
};

// A context that records what it is asked to draw.
struct RecordingContext : GQXScreenDC {
    // Paints nothing and returns 0 for success. The calls are kept in order, so a test can check
    // the sequence of the tiles as well as their places.
    int DrawImage(const GQRect& dst, GQXImage*, const GQRect& src, GQXProgress*) override
    {
        drawn.push_back({dst, src});
        return 0;
    }
    std::vector<std::pair<GQRect, GQRect>> drawn;
};

bool Same(const GQRect& a, const GQRect& b) { return a.Equals(b); }

// RGB32 pixels read back fully opaque, so they can be compared directly with qRgb values.
QImage Render(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

TEST(TileImage, ThirtyByTwentyOverAHundredByFifty)
{
    // Four columns and three rows cover the rectangle. The last column is 100 - 90 = 10 wide and
    // the last row 50 - 40 = 10 high, and their source is cut to the same size, so no tile is
    // squeezed.
    auto tile = MakePicture(ModeRGB, 30, 20);
    RecordingContext dc;
    TileImageInRect(dc, tile.get(), R(0, 0, 100, 50));
    std::vector<std::pair<GQRect, GQRect>> want;
    for (int y : {0, 20, 40})
        for (int x : {0, 30, 60, 90}) {
            const int w = std::min(30, 100 - x), h = std::min(20, 50 - y);
            want.push_back({R(x, y, x + w, y + h), R(0, 0, w, h)});
        }
    ASSERT_EQ(dc.drawn.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(Same(dc.drawn[i].first, want[i].first)) << i;
        EXPECT_TRUE(Same(dc.drawn[i].second, want[i].second)) << i;
    }
    // A rectangle starting inside a tile clips the first tiles' left and top.
    dc.drawn.clear();
    // Tiles stay aligned to multiples of 30 and 20 from the origin, not to the rectangle's corner.
    // 45 is 30 + 15 and 25 is 20 + 5, so the first piece starts at 15, 5 inside its tile. The
    // fourth piece begins a new tile at 60, 40 and keeps only 10 by 1 pixels of it.
    TileImageInRect(dc, tile.get(), R(45, 25, 70, 41));
    ASSERT_EQ(dc.drawn.size(), 4u);
    EXPECT_TRUE(Same(dc.drawn[0].first, R(45, 25, 60, 40)));
    EXPECT_TRUE(Same(dc.drawn[0].second, R(15, 5, 30, 20)));
    EXPECT_TRUE(Same(dc.drawn[3].first, R(60, 40, 70, 41)));
    EXPECT_TRUE(Same(dc.drawn[3].second, R(0, 0, 10, 1)));
}

TEST_F(Widgets, BitmapResourcesLoadAsPackedBitmaps)
{
    GQXBitmapImage image;
    ASSERT_EQ(image.LoadResource(nullptr, 1272), 0);
    EXPECT_EQ(image.Width(), 24);
    EXPECT_EQ(image.Height(), 24);
    EXPECT_EQ(image.Mode(), ModeRGB);
    EXPECT_EQ(PixelOf(image, 0, 0), qRgb(255, 0, 255));
    GQXBitmapImage missing;
    // The call returns ImageErrorLatched for the failure as such; the cause has to be asked for
    // with TakeLastError.
    EXPECT_EQ(missing.LoadResource(nullptr, 4242), ImageErrorLatched);
    EXPECT_EQ(missing.TakeLastError(), ImageBadArgument);
    EXPECT_FALSE(missing.HasPixels());
}

TEST_F(Widgets, ADialogOverAPictureShowsLabelsThroughAndKeepsGroupBoxesAndSlidersOnItsColour)
{
    // The controls are children of the dialog, which deletes them when it goes out of scope.
    GQCDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Print size"), &dialog);
    auto* check = new QCheckBox(QStringLiteral("Crop to fit"), &dialog);
    auto* group = new QGroupBox(QStringLiteral("Quantity"), &dialog);
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    auto* bar = new QuelvarToolBar(&dialog);
    bar->SubclassButtons();
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(check), static_cast<QWidget*>(group),
                       static_cast<QWidget*>(slider), static_cast<QWidget*>(bar)})
        layout->addWidget(w);
    group->setMinimumHeight(40);
    dialog.SetBackgroundColor(200, 220, 240);
    // Without a picture, labels fill with the dialog's colour.
    dialog.show();
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(200, 220, 240));

    auto tile = MakePicture(ModeRGB, 30, 20);
    // Labels and check boxes stop filling their background so that the picture shows through,
    // while the group box and the slider go on filling theirs with the dialog's colour.
    ASSERT_EQ(dialog.SetBackgroundImage(tile.get(), 0), 1);
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_FALSE(check->autoFillBackground());
    EXPECT_TRUE(group->autoFillBackground());
    EXPECT_TRUE(slider->autoFillBackground());
    EXPECT_EQ(group->palette().color(QPalette::Window), QColor(200, 220, 240));
    // A fixed size is needed because the pixels looked at below, up to 259, 219, depend on it.
    dialog.resize(260, 220);
    QApplication::processEvents();
    const QImage shown = Render(dialog);
    SaveScreenshot(shown, "dialog-tiled-background-button-bar");
    // The picture repeats every 30 x 20 pixels from the top-left corner.
    EXPECT_EQ(shown.pixel(1, 1), PixelOf(*tile, 1, 1));
    // 31 is 30 + 1 and 21 is 20 + 1; 241 is 8 x 30 + 1 and 201 is 10 x 20 + 1. Both points
    // therefore show pixel 1, 1 of the tile.
    EXPECT_EQ(shown.pixel(31, 21), PixelOf(*tile, 1, 1));
    EXPECT_EQ(shown.pixel(241, 201), PixelOf(*tile, 1, 1));
    // Drawn once, the picture is stretched over the whole client area.
    ASSERT_EQ(dialog.SetBackgroundImage(tile.get(), GQCDialog::kImageOnce), 1);
    // The last pixel of the 260 x 220 dialog shows the last pixel of the 30 x 20 picture, which
    // tiling would not put there.
    EXPECT_EQ(Render(dialog).pixel(259, 219), PixelOf(*tile, 29, 19));
    ASSERT_EQ(dialog.SetBackgroundImage(nullptr, 0), 1);
    EXPECT_EQ(dialog.BackgroundImage(), nullptr);
}

TEST_F(Widgets, AModelessDialogDeletesItselfWhenClosed)
{
    // The dialog is made with new because it deletes itself. QPointer turns null when that
    // happens, so the test can ask without touching the deleted object.
    QPointer<GQCDialog> dialog = new GQCDialog;
    dialog->ShowModeless();
    EXPECT_TRUE(dialog->IsModeless());
    dialog->OnOK();
    QApplication::processEvents();
    // processEvents leaves deferred deletions waiting, so they are sent here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(Widgets, BlinkingAlternatesPerTickAndStopsOnTheNormalPicture)
{
    GQTransBitmapButton button;
    // LoadBitmaps returns 0 when there is no normal picture to load and 1 when it succeeds.
    ASSERT_EQ(button.LoadBitmaps(0), 0);
    ASSERT_EQ(button.LoadBitmaps(1275, 0, 0, 1287, 1271), 1);
    const GQXBitmapImage* normal = button.CurrentImage();
    ASSERT_NE(normal, nullptr);
    // The ticks are made by calling OnTimer directly, so no event loop has to run and no time
    // passes.
    button.OnSetBlink(1);
    std::vector<bool> blinking;
    for (int i = 0; i < 4; ++i) {
        button.OnTimer();
        blinking.push_back(button.CurrentImage() != normal);
    }
    EXPECT_EQ(blinking, (std::vector<bool>{true, false, true, false}));
    // This fifth tick leaves the button on its other picture, so the next check proves that
    // switching blinking off brings the normal one back at once, without a further tick.
    button.OnTimer();
    EXPECT_NE(button.CurrentImage(), normal);
    button.OnSetBlink(0);
    EXPECT_EQ(button.CurrentImage(), normal);
    EXPECT_FALSE(button.BlinkPhase());
    button.OnTimer();
    EXPECT_EQ(button.CurrentImage(), normal);
    // A disabled button shows its disabled picture and never blinks.
    button.OnSetBlink(1);
    button.OnTimer();
    // Disabled in the middle of a blink, so the disabled picture has to win over the blinking one.
    button.setEnabled(false);
    const GQXBitmapImage* disabled = button.CurrentImage();
    EXPECT_NE(disabled, normal);
    button.OnTimer();
    button.OnTimer();
    EXPECT_EQ(button.CurrentImage(), disabled);
}

TEST_F(Widgets, ToggleButtonsOfAGroupTurnEachOtherOff)
{
    QWidget parent;
    auto* layout = new QHBoxLayout(&parent);
    GQTransBitmapButton* buttons[4];
    for (auto*& b : buttons) {
        b = new GQTransBitmapButton(&parent);
        b->LoadBitmaps(1276);
        b->SetToggleMode(true);
        layout->addWidget(b);
    }
    // A group runs from one start mark to the next: buttons 0 to 2 form the first, and button 3
    // begins another.
    buttons[0]->SetGroupStart(true);
    buttons[3]->SetGroupStart(true); // the next group
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Switched on first, so that it can be seen to stay on while the first group changes.
    buttons[3]->SetChecked(true);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(buttons[0]->IsChecked());
    // A second click on the button that is on does not switch it off, so the group keeps its
    // choice.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(buttons[0]->IsChecked());
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_TRUE(buttons[2]->IsChecked());
    EXPECT_FALSE(buttons[0]->IsChecked());
    EXPECT_TRUE(buttons[3]->IsChecked()); // another group
    // Setting the state from code turns the others off just as a click does.
    buttons[1]->SetChecked(true);
    EXPECT_FALSE(buttons[2]->IsChecked());
    EXPECT_TRUE(buttons[1]->IsChecked());
    // Outside toggle mode a button never stays on.
    GQTransBitmapButton plain(&parent);
    plain.LoadBitmaps(1276);
    plain.SetChecked(true);
    EXPECT_FALSE(plain.IsChecked());
}

TEST_F(Widgets, AButtonWithoutADownPictureDrawsSunkAndShiftedByOne)
{
    GQTransBitmapButton button;
    button.LoadBitmaps(1274);
    button.resize(40, 40);
    // Taken before the press, as the picture that both later renderings are compared with.
    const QImage up = Render(button);
    button.OnSetPressed(1);
    bool sunk = false;
    // The optional argument reports whether the picture must be drawn sunk, which is the case when
    // the button is pressed and has no down picture.
    button.CurrentImage(&sunk);
    EXPECT_TRUE(sunk);
    const QImage down = Render(button);
    // The picture (24 x 24 centred at 8, 8) moved one pixel right and down.
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x)
            ASSERT_EQ(down.pixel(x + 1, y + 1), up.pixel(x, y)) << x << "," << y;
    // A sunken edge: its top-left line darker than the raised one.
    EXPECT_LT(qGray(down.pixel(0, 20)), qGray(up.pixel(0, 20)));
    button.OnSetPressed(0);
    EXPECT_EQ(Render(button), up);
}

TEST_F(Widgets, TheButtonBarsSixButtonsHaveTheirTipsAndPictures)
{
    QuelvarToolBar bar;
    bar.SubclassButtons();
    // Tips are compared exactly, including the space before "Camera Browser". ownDisabledPicture
    // says whether disabling switches to another picture; without one the button keeps the picture
    // it had.
    struct {
        unsigned command;
        const char* tip;
        bool ownDisabledPicture;
    } cases[] = {
        {33746, " Camera Browser", false}, {33745, "Disk Browser", false}, {57601, "Edit", true},
        {33748, "Add to order", true},     {601, "Small Thumbnails", false}, {603, "Details", false},
    };
    // Collects the addresses of the pictures; six different ones at the end show that no two
    // buttons share a picture.
    std::set<const GQXBitmapImage*> pictures;
    for (const auto& c : cases) {
        GQTransBitmapButton* button = bar.Button(c.command);
        ASSERT_NE(button, nullptr) << c.command;
        EXPECT_EQ(button->toolTip().toStdString(), c.tip);
        const GQXBitmapImage* up = button->CurrentImage();
        ASSERT_NE(up, nullptr);
        pictures.insert(up);
        button->setEnabled(false);
        EXPECT_EQ(button->CurrentImage() != up, c.ownDisabledPicture) << c.command;
    }
    EXPECT_EQ(pictures.size(), 6u);
    EXPECT_EQ(bar.Button(57601)->statusTip(), QStringLiteral("Edit an existing document"));
    unsigned clicked = 0;
    bar.SetCommandHandler([&](unsigned id) { clicked = id; });
    // The loop above left the buttons disabled, and click does nothing on a disabled button.
    bar.Button(601)->setEnabled(true);
    bar.Button(601)->click();
    EXPECT_EQ(clicked, 601u);
}
