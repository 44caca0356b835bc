#include "fakepicturefile.h"
#include "filetyperegistry.h"
#include "previewsurface.h"

#include "framework/files/gqxdiskfile.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

const platform::StringTable& quelvar_strings();

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    // Asks about the entry itself without following a symbolic link, so a link with a missing
    // target counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

GQXDocumentFile* CreateFake() { return new FakePictureFile(FileTypeJPEG); }

// A disk file whose moves fail as on a folder the user may not change.
class UnmovableFile : public GQXDiskFile {
public:
    using GQXDiskFile::GQXDiskFile;
    // A copy has to be of this class too, or its moves would really take place.
    GQXFile* Clone() const override { return new UnmovableFile(*this); }
    int Rename(const GQPathString&) override
    {
        // The error code is kept for the message to the user. The file answers 0 for a failed
        // move, whereas the document answers 1.
        KeepError(EACCES);
        return 0;
    }
};

struct DocumentFileTest : ::testing::Test {
    DocumentFileTest()
    {
        platform::SetCurrentStringTable(&quelvar_strings());
        RegisterFileType(CreateFake, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg", "JPEG File Format");
        ::mkdir(folder.c_str(), 0700);
    }
    ~DocumentFileTest() override { platform::SetCurrentStringTable(nullptr); }

    FakePictureFile& Open(const std::string& name)
    {
        zvtest::WriteFile(folder + name, "picture");
        // This object is gone when the function returns, so the document must not depend on it
        // afterwards. Tests that need the document to use their very own file object attach it
        // instead.
        GQXDiskFile file{GQPathString((folder + name).c_str())};
        document.SetFile(&file);
        return document;
    }

    // A missing message gives an empty text, so a failed check reports a difference instead of
    // reading past the end.
    std::string ShownText(std::size_t i = 0) const { return i < messages.shown.size() ? messages.shown[i].text : ""; }

    zvtest::ScriptedMessages messages;
    // Initialised before the constructor body runs, which needs the path to create the folder.
    std::string folder = zvtest::TestHome() + "pictures/";
    FakePictureFile document {FileTypeJPEG};
};

} // namespace

TEST_F(DocumentFileTest, RenameKeepsARegisteredExtension)
{
    Open("IMG1.JPG");
    // The typed .bmp gives way to the present extension in its present case, so the result is
    // holiday.JPG.
    EXPECT_EQ(document.Rename("holiday.bmp"), 0);
    EXPECT_TRUE(Exists(folder + "holiday.JPG"));
    EXPECT_FALSE(Exists(folder + "IMG1.JPG"));
    EXPECT_STREQ(document.GetName().CStr(), "holiday.JPG");
    GQString path;
    document.GetPath(path);
    EXPECT_EQ(std::string(path.CStr()), folder + "holiday.JPG");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentFileTest, RenameKeepsTheTypedNameForOtherFiles)
{
    Open("notes.txt");
    // No type is registered for .txt, so the typed extension is accepted as it stands.
    EXPECT_EQ(document.Rename("plan.doc"), 0);
    EXPECT_TRUE(Exists(folder + "plan.doc"));
}

TEST_F(DocumentFileTest, RenameRefusesUnusableNames)
{
    Open("IMG1.JPG");
    // In turn: empty, nothing but an extension, too long, a forbidden character, and a device name
    // reserved on Windows. Each must bring up exactly one message and leave the file where it was.
    const std::string names[] = {"", ".jpg", std::string(260, 'a'), "a:b", "con"};
    for (const std::string& name : names) {
        messages.shown.clear();
        EXPECT_EQ(document.Rename(name.c_str()), 1) << name;
        ASSERT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_EQ(messages.shown[0].id, 33559u);
        EXPECT_EQ(ShownText(), name + "\nThe above filename is invalid.");
    }
    EXPECT_TRUE(Exists(folder + "IMG1.JPG"));
}

TEST_F(DocumentFileTest, RenameToTheSameNameInAnotherCaseDoesNothing)
{
    Open("IMG1.JPG");
    // The new name differs from the present one in case alone. That counts as success, yet the
    // file keeps its old spelling on disk.
    EXPECT_EQ(document.Rename("img1.jpg"), 0);
    EXPECT_TRUE(Exists(folder + "IMG1.JPG"));
    EXPECT_FALSE(Exists(folder + "img1.jpg"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentFileTest, RenameOntoAnotherFileIsRefused)
{
    Open("IMG1.JPG");
    zvtest::WriteFile(folder + "Holiday.JPG", "other picture");
    // The typed name becomes holiday.JPG, which differs from the existing Holiday.JPG only in
    // case. The clash is found all the same, and the content check shows that the other picture
    // was not overwritten.
    EXPECT_EQ(document.Rename("holiday"), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 41526u);
    EXPECT_EQ(ShownText(), "holiday.JPG\nA file with this name already exists.");
    EXPECT_EQ(zvtest::ReadFile(folder + "Holiday.JPG"), "other picture");
    EXPECT_TRUE(Exists(folder + "IMG1.JPG"));
}

TEST_F(DocumentFileTest, FailedMoveKeepsTheNameAndSaysWhy)
{
    zvtest::WriteFile(folder + "IMG1.JPG", "picture");
    UnmovableFile file{GQPathString((folder + "IMG1.JPG").c_str())};
    // Attached directly, so that the rename reaches the override that fails.
    document.AttachFile(&file);
    document.SetName("IMG1.JPG");
    EXPECT_EQ(document.Rename("holiday"), 1);
    EXPECT_STREQ(document.GetName().CStr(), "IMG1.JPG");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(ShownText().find("holiday.JPG"), std::string::npos);
    // The first letter is left out so that the check holds for either case of it.
    EXPECT_NE(ShownText().find("ermission denied"), std::string::npos) << ShownText();
    // The document belongs to the fixture and outlives the local file, so it must let go of it
    // here.
    document.DetachFile();
}

TEST_F(DocumentFileTest, DeleteMovesTheFileToTheTrash)
{
    Open("IMG1.JPG");
    EXPECT_EQ(document.Delete(), 0);
    // The trash has two parts: files holds the moved picture and info a small text with its former
    // path, which is needed to restore it.
    std::string trash = zvtest::TestHome() + "data/Trash/";
    EXPECT_FALSE(Exists(folder + "IMG1.JPG"));
    EXPECT_EQ(zvtest::ReadFile(trash + "files/IMG1.JPG"), "picture");
    EXPECT_NE(zvtest::ReadFile(trash + "info/IMG1.JPG.trashinfo").find("Path=" + folder + "IMG1.JPG\n"),
              std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentFileTest, DeletingAReadOnlyFileAsksFirst)
{
    Open("IMG1.JPG");
    ASSERT_EQ(document.SetReadOnly(true), 0);

    // The answer is set before the call that asks. After No, the file must still exist and still
    // be read-only; after Yes, it goes although the mark was never removed.
    messages.Answer(platform::MessageAnswer::No);
    EXPECT_EQ(document.Delete(), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 8038u);
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(ShownText(), "IMG1.JPG is a marked \"Read-only\".\nDo you still wish to delete it?");
    bool readOnly = false;
    document.GetReadOnly(readOnly);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(Exists(folder + "IMG1.JPG"));

    messages.Answer(platform::MessageAnswer::Yes);
    EXPECT_EQ(document.Delete(), 0);
    EXPECT_FALSE(Exists(folder + "IMG1.JPG"));
}

TEST_F(DocumentFileTest, DeleteThatCannotReachTheTrashAnswers1)
{
    Open("IMG1.JPG");
    std::string trash = zvtest::TestHome() + "data/Trash/";
    ::mkdir((zvtest::TestHome() + "data").c_str(), 0700);
    ::mkdir(trash.c_str(), 0700);
    // A plain file takes the place of the folder for deleted files, so nothing can be moved there.
    // The picture must then stay instead of being deleted for good.
    zvtest::WriteFile(trash + "files", "not a folder");
    EXPECT_EQ(document.Delete(), 1);
    EXPECT_TRUE(Exists(folder + "IMG1.JPG"));
}

TEST_F(DocumentFileTest, QueriesWithoutAFile)
{
    // The start value 5 shows whether the call writes. The creation time answers 0 and sets the
    // time to 0 even without a file, unlike the other queries, which answer 1.
    std::time_t t = 5;
    EXPECT_EQ(document.GetCreationTime(t), 0);
    EXPECT_EQ(t, 0);
    t = 5;
    EXPECT_EQ(document.GetModificationTime(t), 1);
    EXPECT_EQ(document.GetAccessTime(t), 1);
    uint32_t size = 9;
    EXPECT_EQ(document.GetFileSize(size), 1);
    // The size is cleared even though the query fails.
    EXPECT_EQ(size, 0u);
    GQString text;
    EXPECT_EQ(document.GetFileName(text), 1);
    EXPECT_EQ(document.GetModificationDateText(text, true), 1);
    EXPECT_EQ(document.Delete(), 1);
}

TEST_F(DocumentFileTest, ACopyOwnsWhatItHolds)
{
    zvtest::WriteFile(folder + "a.jpg", "x");
    GQXDiskFile file{GQPathString((folder + "a.jpg").c_str())};
    document.AttachFile(&file);
    // The two bytes are the letter and its closing zero.
    document.SetProperty(0x10, PropertyAscii, 2, "a");
    {
        std::unique_ptr<GQXDocumentFile> copy(document.Clone());
        // Different addresses show that the copy holds a file and a property of its own. It is
        // destroyed at the end of the block, while the attached file has to remain usable.
        EXPECT_NE(copy->GetFile(), &file);
        EXPECT_FALSE(copy->IsFileBorrowed());
        EXPECT_NE(copy->GetProperty(0x10), document.GetProperty(0x10));
        EXPECT_FALSE(copy->WasThumbnailTried());
    } // deletes its clone, not ours
    EXPECT_TRUE(file.Exists());
    document.DetachFile();
}

TEST_F(DocumentFileTest, PreviewWithoutAPictureDrawsThePlaceholderOnce)
{
    struct Recorder : PreviewSurface {
        void DrawLine(int x0, int y0, int x1, int y1) override { lines.push_back({x0, y0, x1, y1}); }
        bool DrawImage(const GQRect&, GQXImage&, const GQRect&) override { return true; }
        std::vector<std::vector<int>> lines;
    } surface;
    Open("broken.jpg"); // not of the fake format: no thumbnail can be made
    GQRect box {10, 20, 106, 116};
    // The file holds the 7 bytes of "picture", but a header needs 9: four of magic and five of
    // size and mode. The header read therefore fails and no image is available to draw.
    EXPECT_FALSE(document.DrawPreview(surface, box, true));
    // The placeholder is a cross of the two diagonals of the box, and exactly these two lines may
    // be drawn.
    EXPECT_EQ(surface.lines, (std::vector<std::vector<int>> {{10, 20, 106, 116}, {106, 20, 10, 116}}));
    EXPECT_TRUE(document.WasThumbnailTried());
}
