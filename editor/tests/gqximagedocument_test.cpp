/*
 * Runs the image document through its commands, as menus would, and compares pixels, undo counts,
 * files and messages with what should come out. Each test writes a small JPEG into the test home,
 * opens it through the application and routes commands to the document. Expected pixels come from
 * a separate image view laid over a snapshot taken before the command. Failures are forced by
 * limiting allocations, and message boxes are answered from a script that must be filled before
 * the command that asks.
 */
#include "gqximagedocument.h"

#include "editorapplication.h"
#include "editortesting.h"
#include "filterids.h"
#include "gqxdisplaylist.h"
#include "gqxdisplaylistitem.h"
#include "gqxmaskselect.h"
#include "orderpicturehook.h"

#include "framework/app/gqxclipboard.h"
#include "imagefiles/gqxpropertyset.h"
#include "imagefiles/propertyids.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/filters/gqsepia.h"
#include "imaging/views/gqx90limage.h"
#include "imaging/views/gqx90rimage.h"
#include "imaging/views/gqxfilteredimage.h"
#include "imaging/views/gqxflipimage.h"
#include "imaging/views/gqxframedimage.h"
#include "imaging/views/gqxmirrorimage.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/doctemplate.h"
#include "platform/system/memory.h"
#include "platform/testing/samplecamera.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "resources/quelvarstrings.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace editortest;

namespace {

// The sides differ, so a quarter turn shows in the size as well as in the pixels.
constexpr int kWidth = 48, kHeight = 32;

// The name may contain folders, which are made as needed; the same name and seed are enough to
// write the file again.
std::string WriteSample(const std::string& name, int seed = 3)
{
    const std::string path = zvtest::TestHome() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << zvtest::SampleJpeg(kWidth, kHeight, seed);
    return path;
}

// Read as binary, so that two results are equal only when the files are the same byte for byte.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The colour planes of an image (Gray or RGB as it is).
std::vector<uint8_t> Colours(GQXImage* image)
{
    return ReadPlanes(image, image->Mode() == ModeGray ? ChannelsGray : ChannelsRGB);
}

// Asks the document for the state of a command the way a menu does, without running it.
bool Enabled(GQXImageDocument& doc, unsigned id)
{
    platform::CommandUpdate update(id);
    update.DoUpdate(doc);
    return update.IsEnabled();
}

// Registers itself as the one order picture hook while it lives and clears the registration at the
// end, so no pointer to a dead hook is left behind. Only one should exist at a time, since the
// destructor clears whichever is set.
struct OrderHook : OrderPictureHook {
    explicit OrderHook(std::string folder) : folder(std::move(folder)) { SetOrderPictureHook(this); }
    ~OrderHook() override { SetOrderPictureHook(nullptr); }
    bool IsInOrderFolder(const std::string& path) override { return PathIsInFolder(path, folder); }
    void ResetPictureCrop(GQXDocumentFile&) override { ++resets; }
    std::string folder;
    int resets = 0;
};

struct DocumentTest : ::testing::Test {
    void SetUp() override
    {
        UseProgramStrings();
        ASSERT_TRUE(app.InitInstance());
    }
    void TearDown() override { app.ExitInstance(); }

    // A failed open is reported here but still returns null, so callers assert before they use the
    // document.
    GQXImageDocument* Open(const std::string& path)
    {
        auto* doc = dynamic_cast<GQXImageDocument*>(app.OpenDocumentFile(path));
        EXPECT_NE(doc, nullptr) << path;
        return doc;
    }
    // A copy of the picture as it is now, for the views that give the expected pixels.
    std::unique_ptr<GQXImage> Snapshot(GQXImageDocument& doc)
    {
        // A clone is needed because commands change or replace the base image, while the expected
        // pixels must still come from the old one.
        return std::unique_ptr<GQXImage>(doc.GetBaseImage()->Clone());
    }
    // Checks only that the command was handled. A command that ran and failed passes too, so tests
    // read LastFilterResult or LastSaveResult for the outcome.
    void Command(GQXImageDocument& doc, unsigned id) { EXPECT_TRUE(doc.RouteCommand(id)) << id; }

    zvtest::ScriptedMessages messages;
    EditorTestApplication app;
};

// What a command should make of a picture, read through a view of the original.
using Expected = std::function<std::vector<uint8_t>(GQXImage* original)>;

template <class View>
Expected Through()
{
    // Reading the view's planes pulls the original's pixels through the turn or flip. The view
    // lives only for this call; the bytes returned are a copy.
    return [](GQXImage* original) {
        View view;
        EXPECT_EQ(view.Attach(original), 0);
        return Colours(&view);
    };
}

} // namespace

TEST_F(DocumentTest, EveryFilterUndoAndRedoGiveThePixelsOfTheMatchingView)
{
    const std::string path = WriteSample("pictures/sample.jpg");
    GQXImageDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->OpenedWidth(), kWidth);
    EXPECT_EQ(doc->OpenedHeight(), kHeight);
    doc->SetActive();
    const struct {
        const char* what;
        unsigned command;
        Expected expected;
    } cases[] = {
        {"rotate left", filterid::kRotateLeft, Through<GQX90LImage>()},
        {"rotate right", filterid::kRotateRight, Through<GQX90RImage>()},
        {"flip horizontal", filterid::kFlipHorizontal, Through<GQXMirrorImage>()},
        {"flip vertical", filterid::kFlipVertical, Through<GQXFlipImage>()},
        {"sepia", filterid::kSepia,
         [](GQXImage* original) {
             GQSepia sepia;
             GQXFilteredImage view;
             EXPECT_EQ(view.Attach(original, &sepia), 0);
             return Colours(&view);
         }},
        {"invert", GQXImageDocument::kCmdInvert,
         [](GQXImage* original) {
             // Worked out by hand instead of through a view: a value of 10 becomes 245, and 0
             // becomes 255.
             std::vector<uint8_t> bytes = Colours(original);
             for (uint8_t& b : bytes)
                 b = uint8_t(255 - b);
             return bytes;
         }},
        {"gray", filterid::kGray,
         [](GQXImage* original) {
             GQXModeChangedImage view;
             EXPECT_EQ(view.Attach(original, ModeGray, nullptr, DitherDiffusion), 0);
             return Colours(&view);
         }},
    };
    int states = 0;
    // The cases build on each other: every command works on the result of the one before. Gray
    // comes last because it changes the mode, after which Colours reads one plane instead of
    // three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<GQXImage> before = Snapshot(*doc);
        const std::vector<uint8_t> original = Colours(before.get());
        // Worked out before the command runs, from the snapshot, so the command cannot influence
        // what is expected of it.
        const std::vector<uint8_t> expected = c.expected(before.get());
        Command(*doc, c.command);
        EXPECT_EQ(doc->LastFilterResult(), 0);
        EXPECT_EQ(Colours(doc->GetBaseImage()), expected);
        // Undo followed by redo ends on the new state, so each case adds one to the count. Seven
        // cases reach 7, below the limit of 10.
        EXPECT_EQ(doc->CountBefore(), std::min(++states, 10));
        EXPECT_TRUE(doc->IsModified());
        Command(*doc, GQXImageDocument::kCmdUndo);
        EXPECT_EQ(Colours(doc->GetBaseImage()), original);
        EXPECT_TRUE(Enabled(*doc, GQXImageDocument::kCmdRedo));
        Command(*doc, GQXImageDocument::kCmdRedo);
        EXPECT_EQ(Colours(doc->GetBaseImage()), expected);
        EXPECT_FALSE(Enabled(*doc, GQXImageDocument::kCmdRedo));
    }
    EXPECT_FALSE(Enabled(*doc, filterid::kGray)) << "a Gray picture cannot become gray";
    EXPECT_FALSE(Enabled(*doc, filterid::kCrop)) << "nothing to crop to";
    // Orientation 1 is the Exif value for an upright picture. The pixels themselves were turned,
    // so any other value would make a viewer turn them again.
    GQXProperty* orientation = doc->GetPropertySet()->Find(PropId::kOrientation);
    ASSERT_NE(orientation, nullptr) << "turns and flips leave the picture upright";
    uint16_t value = 0;
    EXPECT_EQ(orientation->GetShort(value), 0);
    EXPECT_EQ(value, 1);
}

TEST_F(DocumentTest, AFailureAtAnyStepLeavesChainPixelsAndModifiedFlagAsTheyWere)
{
    GQXImageDocument* doc = Open(WriteSample("fail.jpg"));
    ASSERT_NE(doc, nullptr);
    doc->SetActive();
    // The commands run on one document in turn, so sepia here starts from the picture that gray
    // has left.
    for (unsigned command : {filterid::kRotateLeft, filterid::kFlipVertical, filterid::kGray, filterid::kSepia,
                             GQXImageDocument::kCmdInvert}) {
        SCOPED_TRACE(command);
        // The active document keeps one state on each side under memory
        // pressure: start from none, so the low-memory handler has nothing to take.
        doc->DropUndoStates();
        const std::vector<uint8_t> original = Colours(doc->GetBaseImage());
        const ColourMode mode = doc->GetBaseImage()->Mode();
        const int before = doc->CountBefore();
        const bool wasModified = doc->IsModified();
        int failures = 0;
        // Each round allows one more allocation than the last. Round 0 fails at the first one, and
        // the loop goes on until the command has all it needs.
        for (long permitted = 0;; ++permitted) {
            platform::FailAllocationsAfter(permitted);
            doc->RouteCommand(command);
            platform::FailAllocationsAfter(-1);
            const bool changed = doc->CountBefore() != before;
            // A filter counts as done when it has added a state and answered 0. For invert the new
            // state alone decides. A filter that added a state but reported an error falls through
            // to the checks below and fails them.
            if (changed && (command == GQXImageDocument::kCmdInvert || doc->LastFilterResult() == 0))
                break;
            ++failures;
            // These are asserts because the next round starts from the same document: once a
            // failed attempt has left a trace, the later comparisons mean nothing.
            ASSERT_EQ(doc->CountBefore(), before) << "after " << permitted;
            ASSERT_EQ(doc->CountAfter(), 0) << "no redo state after " << permitted;
            ASSERT_EQ(doc->GetBaseImage()->Mode(), mode);
            ASSERT_EQ(Colours(doc->GetBaseImage()), original) << "after " << permitted;
            ASSERT_EQ(doc->IsModified(), wasModified) << "after " << permitted;
        }
        // At least one round must have failed, or the loop would have proved nothing about
        // failures.
        EXPECT_GT(failures, 0);
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(DocumentTest, SepiaIsRememberedWithItsParametersAndRunsAgainFromTheList)
{
    GQXImageDocument* doc = Open(WriteSample("sepia.jpg"));
    ASSERT_NE(doc, nullptr);
    platform::CommandUpdate none(GQXImageDocument::kCmdRecentFilter1);
    // With no filter run yet, the first entry of the recent list has nothing to offer.
    none.DoUpdate(*doc);
    EXPECT_FALSE(none.IsEnabled());

    Command(*doc, filterid::kSepia);
    ASSERT_EQ(app.GetRecentFilterCount(), 1);
    platform::CommandUpdate first(GQXImageDocument::kCmdRecentFilter1);
    first.DoUpdate(*doc);
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_EQ(first.Text(), "&1. Sepia");
    platform::CommandUpdate last(GQXImageDocument::kCmdLastFilter);
    last.DoUpdate(*doc);
    EXPECT_EQ(last.Text(), "") << "the last-filter item keeps its own text";

    // The stored block says hue 200, saturation 80: the list's run uses it.
    void* block = nullptr;
    // The pointer leads to the application's own block, so writing through it changes what the
    // next run from the list will use.
    ASSERT_TRUE(app.GetRecentFilter(0, nullptr, nullptr, &block));
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<uint8_t*>(block);
    // Hue 20 and saturation 15, the values remembered from the run from the menu.
    EXPECT_EQ(bytes[0], 20);
    EXPECT_EQ(bytes[2], 15);
    // Two 16-bit numbers, low byte first: 200, 0 is the hue and 80, 0 the saturation.
    bytes[0] = 200, bytes[1] = 0, bytes[2] = 80, bytes[3] = 0;
    std::unique_ptr<GQXImage> before = Snapshot(*doc);
    GQSepia sepia;
    sepia.SetParameters(200, 80);
    GQXFilteredImage view;
    ASSERT_EQ(view.Attach(before.get(), &sepia), 0);
    // Runs the newest remembered filter with its stored block, so the result must match a sepia
    // set to 200 and 80.
    Command(*doc, GQXImageDocument::kCmdLastFilter);
    EXPECT_EQ(Colours(doc->GetBaseImage()), Colours(&view));
    EXPECT_EQ(app.GetRecentFilterCount(), 1) << "a run from the list records nothing new";

    // From the menu the defaults again.
    before = Snapshot(*doc);
    // A default GQSepia gives the expected pixels: the changed block must not leak into a run from
    // the menu.
    GQSepia defaults;
    ASSERT_EQ(view.Attach(before.get(), &defaults), 0);
    Command(*doc, filterid::kSepia);
    EXPECT_EQ(Colours(doc->GetBaseImage()), Colours(&view));
}

TEST_F(DocumentTest, SavingAsksFirstThenDropsTheHistory)
{
    const std::string path = WriteSample("save.jpg");
    GQXImageDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Enabled(*doc, GQXImageDocument::kCmdSave));
    Command(*doc, filterid::kRotateRight);
    // Read after the turn: the command has changed only the picture in memory, and the file is
    // still the one that was opened.
    const std::string original = FileBytes(path);

    // The question is asked while the command runs, so the answer must be waiting beforehand.
    messages.Answer(platform::MessageAnswer::Cancel);
    Command(*doc, GQXImageDocument::kCmdSave);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, quelvarstrings::kOverwriteOpenFile);
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_EQ(FileBytes(path), original) << "Cancel writes nothing";
    EXPECT_TRUE(doc->IsModified());

    messages.Answer(platform::MessageAnswer::Ok);
    Command(*doc, GQXImageDocument::kCmdSave);
    EXPECT_NE(FileBytes(path), original);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(Enabled(*doc, GQXImageDocument::kCmdUndo)) << "a save drops the history";
    // Undo and redo states both go, so a saved document cannot step back to its unsaved past.
    EXPECT_EQ(doc->CountBefore() + doc->CountAfter(), 0);
    EXPECT_TRUE(Enabled(*doc, GQXImageDocument::kCmdSaveAs));
}

TEST_F(DocumentTest, SavingAnOrderPictureResetsItsCropAndOffersNoSaveAs)
{
    // The folder is given with other capitals and a trailing backslash than the path below, and
    // the picture must still count as inside it.
    OrderHook hook(zvtest::TestHome() + "Order Folder\\");
    const std::string path = WriteSample("ORDER FOLDER/pic01.jpg");
    GQXImageDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Enabled(*doc, GQXImageDocument::kCmdSaveAs));
    Command(*doc, filterid::kFlipHorizontal);
    messages.Answer(platform::MessageAnswer::Ok);
    Command(*doc, GQXImageDocument::kCmdSave);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(hook.resets, 1);

    // "Order Folders" only begins with the same letters. A plain comparison of prefixes would take
    // it for the order folder, so the count of resets must stay at 1.
    GQXImageDocument* elsewhere = Open(WriteSample("Order Folders/pic02.jpg"));
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_TRUE(Enabled(*elsewhere, GQXImageDocument::kCmdSaveAs));
    Command(*elsewhere, filterid::kFlipHorizontal);
    messages.Answer(platform::MessageAnswer::Ok);
    Command(*elsewhere, GQXImageDocument::kCmdSave);
    EXPECT_EQ(hook.resets, 1);
}

TEST_F(DocumentTest, AFailedMergeBeforeASaveWritesNothing)
{
    const std::string path = WriteSample("merge.jpg");
    GQXImageDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Points square{{4, 4}, {20, 4}, {20, 20}, {4, 20}};
    ASSERT_EQ(GQXMaskSelect().Select(doc->GetBaseImage(), &square.list, kMergeReplace, false, 0), 0);
    // Lifts the selected square off the picture; a save then has to merge it back before it can
    // write.
    ASSERT_EQ(doc->FloatSelection(false), 1);
    ASSERT_TRUE(doc->IsFloating());
    const std::string original = FileBytes(path);
    // The answer is Ok, so it is the failed merge and not a refusal that keeps the file as it was.
    messages.Answer(platform::MessageAnswer::Ok);
    // No allocation succeeds during this save. It must stop before the file is touched and leave
    // the piece floating, so that the user can try again.
    platform::FailAllocationsAfter(0);
    Command(*doc, GQXImageDocument::kCmdSave);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsFloating()) << "the piece still floats";
    EXPECT_EQ(doc->LastSaveResult(), 3);

    // The same save with memory available merges the piece, writes the file and clears the
    // modified flag.
    messages.Answer(platform::MessageAnswer::Ok);
    Command(*doc, GQXImageDocument::kCmdSave);
    EXPECT_FALSE(doc->IsFloating());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(FileBytes(path), original);
}

TEST_F(DocumentTest, CopyCutAndPasteCarryTheSelectionMask)
{
    GQXImageDocument* doc = Open(WriteSample("clip.jpg"));
    ASSERT_NE(doc, nullptr);
    GQXImage* picture = doc->GetBaseImage();
    EXPECT_FALSE(Enabled(*doc, filterid::kCopy)) << "nothing selected";
    // A triangle: its bounds are 20 x 12, its mask not all selected.
    Points triangle{{6, 4}, {25, 4}, {6, 15}};
    ASSERT_EQ(GQXMaskSelect().Select(picture, &triangle.list, kMergeReplace, true, 0), 0);
    const std::vector<uint8_t> mask = ReadMask(picture);
    // The part of the mask inside the triangle's bounds, x 6 to 25 and y 4 to 15: 20 x 12 = 240
    // bytes, which the pasted piece must carry unchanged.
    std::vector<uint8_t> boundsMask;
    for (int y = 4; y < 16; ++y)
        for (int x = 6; x < 26; ++x)
            boundsMask.push_back(mask[std::size_t(y) * kWidth + x]);

    ASSERT_TRUE(Enabled(*doc, filterid::kCopy));
    Command(*doc, filterid::kCopy);
    EXPECT_EQ(doc->LastFilterResult(), 0);
    EXPECT_EQ(doc->CountBefore(), 0) << "a copy keeps no undo state";
    // The program's own clipboard object keeps the image with its mask.
    auto* owner = dynamic_cast<GQXImageClipboard*>(GQXClipboard::GetOwner());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetImage()->Width(), 20);
    EXPECT_TRUE(IsImageOnClipboard()) << "offered to other programs";

    ASSERT_TRUE(Enabled(*doc, filterid::kPaste));
    Command(*doc, filterid::kPaste);
    EXPECT_EQ(doc->LastFilterResult(), 0);
    ASSERT_TRUE(doc->IsFloating());
    GQXImage* pasted = doc->GetCurrentImage();
    EXPECT_EQ(pasted->Width(), 20);
    EXPECT_EQ(pasted->Height(), 12);
    EXPECT_EQ(ReadMask(pasted), boundsMask);
    EXPECT_TRUE(pasted->IsSelectionActive());
    // picture still points to the image from before the paste. A different base image shows that
    // the paste left the old state alone.
    EXPECT_FALSE(picture == doc->GetBaseImage()) << "the paste made a new state";

    Command(*doc, filterid::kCut);
    EXPECT_EQ(doc->LastFilterResult(), 0);
    EXPECT_FALSE(doc->IsFloating()) << "cutting the floating piece removes it";

    // A cut in the picture leaves white where the mask was full, and no selection.
    picture = doc->GetBaseImage();
    // The base image is fetched again, since commands can replace it and the earlier pointer may
    // belong to another state.
    ASSERT_EQ(GQXMaskSelect().Select(picture, &triangle.list, kMergeReplace, true, 0), 0);
    Command(*doc, filterid::kCut);
    picture = doc->GetBaseImage();
    EXPECT_FALSE(picture->IsSelectionActive());
    const std::vector<uint8_t> after = Colours(picture);
    // Pixel (8, 5) lies well within the triangle, away from its slanted edge: (5 x 48 + 8) x 3 =
    // 744 is the offset of its red byte.
    const std::size_t inside = (std::size_t(5) * kWidth + 8) * 3;
    EXPECT_EQ(after[inside], 255);
    EXPECT_EQ(after[inside + 1], 255);
    EXPECT_EQ(after[inside + 2], 255);
}

TEST_F(DocumentTest, PasteTakesAnotherProgramsPictureAndNothingAnswers1)
{
    GQXImageDocument* doc = Open(WriteSample("paste.jpg"));
    ASSERT_NE(doc, nullptr);
    // Clearing the system clipboard also ends the program's own ownership, so nothing from an
    // earlier test can be pasted.
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(GQXClipboard::GetOwner(), nullptr);
    EXPECT_FALSE(Enabled(*doc, filterid::kPaste));
    // Routed although it is disabled, to check that the command itself answers 1 and takes back
    // whatever it began.
    Command(*doc, filterid::kPaste);
    EXPECT_EQ(doc->LastFilterResult(), 1);
    EXPECT_EQ(doc->CountBefore() + doc->CountAfter(), 0) << "no state is left behind";
    EXPECT_FALSE(doc->IsModified());

    QImage other(7, 5, QImage::Format_RGB32);
    // Three different values, so that red and blue changing places on the way from Qt would show.
    other.fill(qRgb(10, 200, 30));
    QGuiApplication::clipboard()->setImage(other);
    ASSERT_TRUE(Enabled(*doc, filterid::kPaste));
    Command(*doc, filterid::kPaste);
    EXPECT_EQ(doc->LastFilterResult(), 0);
    ASSERT_TRUE(doc->IsFloating());
    GQXImage* pasted = doc->GetCurrentImage();
    EXPECT_EQ(pasted->Width(), 7);
    EXPECT_EQ(pasted->Height(), 5);
    const std::vector<uint8_t> colours = Colours(pasted);
    EXPECT_EQ(colours[0], 10);
    EXPECT_EQ(colours[1], 200);
    EXPECT_EQ(colours[2], 30);
}

TEST_F(DocumentTest, NewDocumentsTakeThePendingImageAndAreNumbered)
{
    EXPECT_EQ(app.NewDocumentOfType(GQXImageApplication::kImageDocumentType), nullptr)
        << "no pending image: no new document";
    for (int n = 1; n <= 2; ++n) {
        auto image = MakeImage(ModeRGB, 10, 8, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 7; });
        // release hands the image over to the application, which makes a document only when such
        // an image is waiting.
        ASSERT_TRUE(app.NewImageDocument(image.release(), 0));
    }
    std::vector<std::string> titles;
    for (const auto& t : app.DocTemplates())
        for (platform::Document* d : t->GetDocuments()) {
            titles.push_back(d->GetTitle());
            auto* doc = dynamic_cast<GQXImageDocument*>(d);
            ASSERT_NE(doc, nullptr);
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(doc->GetBaseImage()->Width(), 10);
        }
    // The numbers follow the order in which the documents were made, and the template lists them
    // in that order.
    EXPECT_EQ(titles, (std::vector<std::string>{"Image1", "Image2"}));
}

TEST_F(DocumentTest, ASelectionTurnsAsAFloatingPieceAndCropKeepsItsBounds)
{
    GQXImageDocument* doc = Open(WriteSample("select.jpg"));
    ASSERT_NE(doc, nullptr);
    // A triangle 16 wide and 10 high: not symmetric, so a flip shows in its mask.
    Points triangle{{10, 6}, {25, 6}, {10, 15}};
    ASSERT_EQ(GQXMaskSelect().Select(doc->GetBaseImage(), &triangle.list, kMergeReplace, false, 0), 0);
    // Kept for the crop at the end, whose expected pixels come from the picture before anything
    // was lifted.
    std::unique_ptr<GQXImage> before = Snapshot(*doc);

    // With a selection active, only the selected part turns: its 16 x 10 bounds become a piece of
    // 10 x 16.
    Command(*doc, filterid::kRotateRight);
    ASSERT_EQ(doc->LastFilterResult(), 0);
    ASSERT_TRUE(doc->IsFloating()) << "the selection was lifted";
    GQXImage* piece = doc->GetCurrentImage();
    EXPECT_EQ(piece->Width(), 10);
    EXPECT_EQ(piece->Height(), 16);
    EXPECT_EQ(doc->GetBaseImage()->Width(), kWidth) << "the picture itself keeps its shape";
    GQRect rect;
    doc->GetImageRect(rect, piece);
    EXPECT_EQ(rect.Width(), 10) << "the item follows the turned piece";
    EXPECT_FALSE(Enabled(*doc, filterid::kCrop)) << "no crop while a piece floats";

    const std::vector<uint8_t> mask = ReadMask(piece);
    Command(*doc, filterid::kFlipHorizontal);
    // The flip may put a new image in place of the piece, so it is fetched again.
    piece = doc->GetCurrentImage();
    const std::vector<uint8_t> flipped = ReadMask(piece);
    // A horizontal flip pairs column x with 9 - x in a row of 10: column 0 must equal the old
    // column 9.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(flipped[std::size_t(y) * 10 + x], mask[std::size_t(y) * 10 + 9 - x]) << x << "," << y;

    // Undo back to the selection in the picture, then crop to its bounds.
    Command(*doc, GQXImageDocument::kCmdUndo);
    // The first undo takes back the flip; this one takes back the turn together with the lifting,
    // which share one state.
    Command(*doc, GQXImageDocument::kCmdUndo);
    ASSERT_FALSE(doc->IsFloating());
    ASSERT_TRUE(Enabled(*doc, filterid::kCrop));
    Command(*doc, filterid::kCrop);
    ASSERT_EQ(doc->LastFilterResult(), 0);
    GQXImage* cropped = doc->GetBaseImage();
    EXPECT_EQ(cropped->Width(), 16);
    EXPECT_EQ(cropped->Height(), 10);
    EXPECT_FALSE(cropped->IsSelectionActive());
    GQXFramedImage expected;
    // Right and bottom are exclusive: the points reach x 25 and y 15, so the edges are 26 and 16
    // and the size is 16 x 10.
    const GQRect bounds{10, 6, 26, 16};
    ASSERT_EQ(expected.Attach(before.get(), &bounds), 0);
    EXPECT_EQ(Colours(cropped), Colours(&expected));
    EXPECT_FALSE(Enabled(*doc, filterid::kCrop)) << "the bounds are the whole picture now";
}
