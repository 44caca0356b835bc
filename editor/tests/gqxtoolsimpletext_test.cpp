/*
 * Checks the text tool from its dialog to the painted picture, with a fake dialog that answers
 * from a script. Selecting the tool runs the dialog; a non-empty answer becomes a display item at
 * the top left of the visible part, which can be dragged or edited and stays out of the picture
 * and the undo chain until a click outside paints it. Choosing another tool or undoing drops it
 * instead. The tests set script first and then call Text, because the dialog is answered within
 * that call.
 */
#include "gqxtoolsimpletext.h"

#include "addtextdialog.h"
#include "editorviewtesting.h"
#include "gqxdisplaylist.h"
#include "gqxmaskselect.h"
#include "gqxtextdisplayitem.h"

#include "framework/app/toolcursor.h"
#include "platform/system/memory.h"
#include "platform/testing/scriptedmessages.h"

#include <QDir>
#include <QScrollBar>

#include <cstring>
#include <string>

using namespace editortest;

namespace {

// What the fake dialog answers, and what it was given.
struct DialogScript {
    bool ok = true;
    std::string text = "Text";
    uint8_t colour[3] = {200, 0, 0};
    // A negative LOGFONT height gives the character height, a positive one the cell height.
    int32_t height = -20;
    int runs = 0;
    std::string given;
    uint8_t givenColour[3] = {};
    LOGFONT givenFont;
};

// Holds the script by reference, so a test can change the answers between two runs and read the
// records after the dialog is destroyed.
class FakeDialog : public AddTextDialog {
public:
    explicit FakeDialog(DialogScript& script) : script_(script) {}
    void SetText(const GQString& text) override { script_.given = text.CStr(); }
    GQString GetText() const override { return GQString(script_.text.c_str()); }
    void SetColour(const uint8_t rgb[3]) override { std::memcpy(script_.givenColour, rgb, 3); }
    void GetColour(uint8_t rgb[3]) const override { std::memcpy(rgb, script_.colour, 3); }
    void SetFontInfo(const GQXFontInfo& font) override { script_.givenFont = font.LogFont(); }
    // Writes the height alone; the caller's other font fields stay as they came in.
    void GetFontInfo(GQXFontInfo& font) const override { font.LogFont().lfHeight = script_.height; }
    bool RunModal() override
    {
        ++script_.runs;
        return script_.ok;
    }

private:
    DialogScript& script_;
};

struct TextToolTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        // The lambda keeps a pointer to this fixture, so TearDown has to remove the factory before
        // the fixture is gone.
        SetAddTextDialogFactory([this] { return std::make_unique<FakeDialog>(script); });
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        SetAddTextDialogFactory(nullptr);
    }
    // Selects the tool and so runs the dialog and may place a text; Tool below merely looks the
    // object up.
    GQXToolSimpleText* Text() { return static_cast<GQXToolSimpleText*>(Select(GQXToolSimpleText::kCommand)); }
    GQXToolSimpleText* Tool() { return static_cast<GQXToolSimpleText*>(Tools().FindByCommand(GQXToolSimpleText::kCommand)); }
    int TextItems() const
    {
        int n = 0;
        // nullptr starts the search, which then goes on from the item last found until none is
        // left.
        for (GQXDisplayListItem* i = doc->CurrentList()->FindByOwner(nullptr, kTextItemOwner); i;
             i = doc->CurrentList()->FindByOwner(i, kTextItemOwner))
            ++n;
        return n;
    }
    QPoint ClientCentreOfText()
    {
        // TextRect is in picture pixels and mouse events are in client pixels, so zoom and
        // scrolling have to be applied.
        GQRect c;
        view->ImageRectToClient(Tool()->TextRect(), c);
        return QPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
    }

    DialogScript script;
};

std::unique_ptr<GQXTmmImage> Grey(int width, int height)
{
    return MakeImage(ModeRGB, width, height, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 230; });
}

// Pixels of the picture that the text painted (clearly red).
int RedPixels(GQXImage* image)
{
    const std::vector<uint8_t> rgb = ReadPlanes(image, ChannelsRGB);
    int n = 0;
    // The grey background has green 230 and does not count; neither would a pixel half way between
    // it and the red (200, 0, 0), with green 115.
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        n += rgb[i] > 150 && rgb[i + 1] < 60 && rgb[i + 2] < 60;
    return n;
}

} // namespace

TEST_F(TextToolTest, CancelOrAnEmptyTextLeavesNothingAndDeselectsTheTool)
{
    Show(Grey(120, 80), 120, 80);
    doc->SetModified(false);
    for (bool ok : {false, true}) {
        script.ok = ok;
        script.text = "";
        Text();
        EXPECT_EQ(Tools().GetCurrentTool(), nullptr) << ok;
        EXPECT_EQ(TextItems(), 0) << ok;
        EXPECT_EQ(States(), 1) << ok;
        EXPECT_FALSE(doc->IsModified()) << ok;
    }
    EXPECT_EQ(script.runs, 2);
}

TEST_F(TextToolTest, ThePlacedTextStartsAtTheTopLeftOfTheVisiblePart)
{
    Show(Grey(300, 200), 120, 80);
    view->horizontalScrollBar()->setValue(50);
    view->verticalScrollBar()->setValue(30);
    QApplication::processEvents();
    doc->SetModified(false);
    const GQRect visible = view->VisibleRect();
    // Without a scrolled view the expected corner would be plain (0, 0) and prove little.
    ASSERT_GT(visible.left, 0);
    GQXToolSimpleText* tool = Text();
    ASSERT_EQ(Tools().GetCurrentTool(), tool);
    ASSERT_NE(tool->Item(), nullptr);
    EXPECT_EQ(tool->TextRect().left, visible.left);
    EXPECT_EQ(tool->TextRect().top, visible.top);
    EXPECT_GT(tool->TextRect().Width(), 10) << "measured";
    EXPECT_EQ(TextItems(), 1);
    EXPECT_EQ(States(), 1) << "placing takes no state";
    EXPECT_FALSE(doc->IsModified());
    // The hand inside the text, the stamp outside.
    Move(ClientCentreOfText(), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolSimpleText::kCursorHand);
    Move(QPoint(110, 70), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolSimpleText::kCursorStamp);
}

TEST_F(TextToolTest, DraggedOffThePictureAnEightPixelMarginStaysOver)
{
    Show(Grey(100, 80), 200, 160, 2, 1);
    GQXToolSimpleText* tool = Text();
    const QPoint start = ClientCentreOfText();
    // At 2/1 the shift is 75 picture pixels up and left; the move stops where 8 / 2 = 4 picture
    // pixels remain over the picture.
    Drag(start, {start - QPoint(150, 150)});
    EXPECT_EQ(tool->TextRect().right, 4) << "8 client pixels at 2/1";
    EXPECT_EQ(tool->TextRect().bottom, 4);
    EXPECT_TRUE(tool->Item()->Rect().Equals(tool->TextRect())) << "the item follows at the release";
    const QPoint back(3, 3); // in the margin still over the picture
    // (3, 3) is picture pixel (1, 1), within those 4. The way back stops at 100 - 4 = 96 and 80 -
    // 4 = 76.
    Drag(back, {back + QPoint(400, 400)});
    EXPECT_EQ(tool->TextRect().left, 96);
    EXPECT_EQ(tool->TextRect().top, 76);
}

TEST_F(TextToolTest, ADoubleClickEditsAndAnEmptyTextRemovesIt)
{
    Show(Grey(200, 100), 200, 100);
    GQXToolSimpleText* tool = Text();
    const GQRect first = tool->TextRect();
    script.text = "A longer text\r\nin two lines";
    QTest::mouseDClick(Port(), Qt::LeftButton, {}, ClientCentreOfText());
    EXPECT_EQ(script.given, "Text") << "the dialog starts from the placed text";
    EXPECT_EQ(tool->TextRect().left, first.left);
    EXPECT_EQ(tool->TextRect().top, first.top);
    EXPECT_GT(tool->TextRect().Width(), first.Width());
    EXPECT_GT(tool->TextRect().Height(), first.Height());
    EXPECT_TRUE(tool->Item()->Rect().Equals(tool->TextRect()));

    script.text = "";
    // The centre is worked out again, as the text has grown since the first double click.
    QTest::mouseDClick(Port(), Qt::LeftButton, {}, ClientCentreOfText());
    EXPECT_EQ(Tools().GetCurrentTool(), nullptr);
    EXPECT_EQ(TextItems(), 0);
    EXPECT_EQ(States(), 1);
}

TEST_F(TextToolTest, AClickOutsidePaintsTheTextAsOneStateWithAFloatingSelectionMerged)
{
    Show(Gradient(160, 100), 160, 100);
    GQXMaskSelect select;
    editortest::Points square{{100, 60}, {139, 60}, {139, 89}, {100, 89}};
    ASSERT_EQ(select.Select(doc->GetCurrentImage(), &square.list, kMergeReplace, false, 0), 0);
    ASSERT_EQ(doc->FloatSelection(true), 1);
    doc->MoveImage(doc->GetCurrentImage(), -50, 0);
    doc->SetModified(false);
    // Counted after the float and the move, so the one state added below belongs to the commit.
    const int statesBefore = States();
    script.height = -30;
    GQXToolSimpleText* tool = Text();
    Click(QPoint(155, 95));
    EXPECT_EQ(Tools().GetCurrentTool(), nullptr);
    EXPECT_EQ(tool->Item(), nullptr);
    EXPECT_EQ(States(), statesBefore + 1) << "one state";
    EXPECT_FALSE(doc->IsFloating()) << "the floating piece merged in the same state";
    EXPECT_EQ(TextItems(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GT(RedPixels(doc->GetBaseImage()), 30);
    doc->Undo();
    EXPECT_TRUE(doc->IsFloating()) << "undo goes back before the text and the merge";
    EXPECT_EQ(RedPixels(doc->GetBaseImage()), 0);
}

TEST_F(TextToolTest, TheNextUseStartsWithTheFontAndColourChosen)
{
    Show(Grey(120, 80), 120, 80);
    script.colour[1] = 77;
    script.height = -33;
    GQXToolSimpleText* tool = Text();
    // The click outside commits the text and ends this use, so the next Text starts a new one
    // instead of editing.
    Click(QPoint(115, 75));
    EXPECT_EQ(tool->RememberedColour()[1], 77);
    Text();
    EXPECT_EQ(script.givenColour[1], 77);
    EXPECT_EQ(script.givenFont.lfHeight, -33);
    EXPECT_EQ(script.given, "") << "a new text each time";
}

TEST_F(TextToolTest, AnotherToolOrUndoDropsTheTextUnpainted)
{
    Show(Grey(120, 80), 120, 80);
    doc->SetModified(false);
    for (int way = 0; way < 2; ++way) {
        GQXToolSimpleText* tool = Text();
        ASSERT_EQ(TextItems(), 1);
        if (way == 0)
            Select(33421); // the rectangle selection
        else
            doc->Undo();
        // At one state there is no earlier step to go back to, yet the undo still removes the
        // placed text.
        EXPECT_EQ(tool->Item(), nullptr) << way;
        EXPECT_EQ(TextItems(), 0) << way;
        EXPECT_EQ(RedPixels(doc->GetBaseImage()), 0) << way;
        EXPECT_EQ(States(), 1) << way;
        EXPECT_NE(Tools().GetCurrentTool(), tool) << way;
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TextToolTest, AFailedCommitLeavesThePictureAndChainAsTheyWere)
{
    zvtest::ScriptedMessages messages;
    Show(Grey(120, 80), 120, 80);
    doc->SetModified(false);
    const std::vector<uint8_t> before = ReadPlanes(doc->GetCurrentImage(), ChannelsRGB);
    // The same document serves each round, so a failed commit must leave it fit for the next one.
    // after grows until a commit succeeds; the two states at the end show that this happened
    // within 60 rounds.
    for (long after = 0; after < 60; ++after) {
        // Placed before allocations start to fail, so the counter covers the commit alone.
        GQXToolSimpleText* tool = Text();
        ASSERT_NE(tool->Item(), nullptr);
        platform::FailAllocationsAfter(after);
        Click(QPoint(115, 75));
        platform::FailAllocationsAfter(-1);
        EXPECT_EQ(tool->Item(), nullptr) << after;
        if (States() != 1)
            break; // this many allocations suffice
        EXPECT_EQ(ReadPlanes(doc->GetCurrentImage(), ChannelsRGB), before) << after;
        EXPECT_FALSE(doc->IsModified()) << after;
        EXPECT_FALSE(doc->CanRedo()) << after;
        EXPECT_EQ(TextItems(), 0) << after;
    }
    EXPECT_EQ(States(), 2);
}

TEST_F(TextToolTest, APlacedTextAtTwiceTheSize)
{
    Show(Grey(100, 60), 200, 120, 2, 1);
    script.text = "Quelvar\r\nprints";
    script.height = -16;
    Text();
    // No click outside has come, so the red counted here is the display item, drawn over a picture
    // that is still grey.
    const QImage shot = Compose();
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-text-placed-2x.png")));
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += qRed(shot.pixel(x, y)) > 150 && qGreen(shot.pixel(x, y)) < 100;
    EXPECT_GT(red, 100);
}
