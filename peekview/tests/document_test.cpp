// Opening and saving through both interfaces of the library, with the options
// that change what is read and written.
#include "peekviewtesting.h"
#include "progressdlg.h"

#include "resources/peekview/peekviewresources.h"

#include "nvqlib/picture/nvqformat.h"
#include "platform/system/lasterror.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/testhome.h"
#include "platform/ui/messagebox.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <dirent.h>
#include <sys/stat.h>

using namespace pvtest;

namespace {

// Each row picks one of the four routes to the library. The tests copy useClass and useDibHandle
// into the application's options before they open a file, so the same expectations run against
// every route. The name goes only into the failure trace.
struct Interface {
    const char* name;
    bool useClass;
    bool useDibHandle;
};
const Interface kInterfaces[] = {
    {"class, bitmap handle", true, true},
    {"class, header and bits", true, false},
    {"functions, bitmap handle", false, true},
    {"functions, header and bits", false, false},
};

// Counts the entries of this process's descriptor directory. The total includes "." and ".." and
// the descriptor that opendir itself holds, so it is useful only for comparing two calls, where
// these extras cancel out. It is 0 if the directory cannot be opened.
int OpenFiles()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

} // namespace

TEST(PeekviewDocument, OpensAndSavesThroughEveryInterfaceKeepingOrEmptyingTheTexts)
{
    Program p;
    std::string sound = Temp("ding.wav");
    zvtest::WriteFile(sound, "RIFF");
    std::string source = Temp("source.nvq");
    MakeNvq(source, {.sound = sound});
    // The reference pixels come straight from the library with no document in between, so a
    // difference found in the loop arises in the document's own path.
    const std::vector<std::uint8_t> decoded = LibraryDecode(source);

    for (const Interface& i : kInterfaces) {
        for (bool texts : {true, false}) {
            SCOPED_TRACE(std::string(i.name) + (texts ? ", texts on" : ", texts off"));
            // The options are set before Open because the open itself already has to follow them.
            p.app.options.useClass = i.useClass;
            p.app.options.useDibHandle = i.useDibHandle;
            p.app.options.captionAndDescription = texts;
            p.app.options.playSound = texts;
            // Without this the sounds recorded in earlier rounds would still be in the list and
            // the exact comparison below would fail.
            p.sound.played.clear();
            CNvqDoc* doc = p.Open(source);
            ASSERT_NE(doc, nullptr);
            EXPECT_TRUE(p.messages.shown.empty()) << p.Shown().front();
            EXPECT_EQ(Bytes(doc->GetDib()), decoded);
            EXPECT_EQ(doc->Width(), 64);
            EXPECT_EQ(doc->Caption(), texts ? "A caption" : "");
            EXPECT_EQ(doc->Description(), texts ? "A description" : "");
            EXPECT_EQ(doc->SoundPath(), texts ? sound : "");
            EXPECT_EQ(p.sound.played, texts ? std::vector<std::string>{sound} : std::vector<std::string>{});

            // Each of the eight rounds gets its own target, for example saved-cht.nvq for class,
            // handle and texts on, so no save lands on a file from an earlier round.
            std::string saved = Temp(std::string("saved-") + (i.useClass ? "c" : "f") + (i.useDibHandle ? "h" : "b") +
                                     (texts ? "t" : "n") + ".nvq");
            ASSERT_TRUE(doc->OnSaveDocument(saved));
            EXPECT_FALSE(doc->IsModified());
            CNvqFormat back(saved.c_str(), 0);
            EXPECT_EQ(back.GetCaption(), texts ? "A caption" : "");
            EXPECT_EQ(back.GetDescription(), texts ? "A description" : "");
            // The class interface stores its own sound path and always the roll information.
            EXPECT_EQ(back.GetSound(), !texts ? "" : i.useClass ? "c:\\windows\\media\\bnzoot.wav" : sound);
            std::string roll = back.GetRollInfo();
            // Comparing with useClass tests both directions: the class route must store both digit
            // strings, and with the functions at least one of them must be missing.
            EXPECT_EQ(roll.find("12345678") != std::string::npos && roll.find("01") != std::string::npos, i.useClass)
                << roll;
            // Closed first, because LibraryDecode opens the same file itself. Only the sizes are
            // compared afterwards, as coding the picture again may change pixel values.
            back.Close();
            // The saved picture is the document's picture, coded again.
            EXPECT_EQ(LibraryDecode(saved).size(), decoded.size());
            doc->OnCloseDocument();
            // Runs the deletions that closing left pending, so the objects of this round are gone
            // before the next round opens the same file.
            Program::Settle();
        }
    }
}

TEST(PeekviewDocument, SharpenedPicturesSayInfoAndThumbnailOnlyReadsThumbnailEightUnsharpened)
{
    Program p;
    std::string path = Temp("sharp.nvq");
    // The file carries its own amount, 5, which differs from the 17 asked for in the options. That
    // lets the test tell which of the two was applied.
    MakeNvq(path, {.sharpen = 5, .width = 320, .height = 240});
    const std::vector<std::uint8_t> thumbnail = LibraryThumbnail(path, 8);
    // LibraryThumbnail gives an empty vector when the library has no such thumbnail, so the test
    // stops here instead of comparing with nothing.
    ASSERT_FALSE(thumbnail.empty());
    for (const Interface& i : kInterfaces) {
        SCOPED_TRACE(i.name);
        p.app.options.useClass = i.useClass;
        p.app.options.useDibHandle = i.useDibHandle;
        p.app.options.sharpenAmount = 17;
        p.app.options.thumbnailOnly = false;
        p.messages.shown.clear();
        CNvqDoc* doc = p.Open(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "File has already been sharpened");
        EXPECT_EQ(p.messages.shown[0].caption, "Info");
        // The amount stored in the file neither blocks nor replaces the requested one: the result
        // has to equal a decode with 17.
        EXPECT_EQ(Bytes(doc->GetDib()), LibraryDecode(path, 17));
        doc->OnCloseDocument();

        // The amount of 17 is still set, so a match with the plain thumbnail shows that sharpening
        // is not applied on this path.
        p.app.options.thumbnailOnly = true;
        doc = p.Open(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Bytes(doc->GetDib()), thumbnail);
        doc->OnCloseDocument();
        Program::Settle();
    }
}

TEST(PeekviewDocument, ACompanionFileShowsNoPictureButTheImageFileName)
{
    Program p;
    std::string companion = Temp("holiday.nvq");
    {
        // No picture is ever saved into this object, only a name, so the file has no bits to give
        // to the document.
        CNvqFormat nvq(companion.c_str(), 0x1001);
        nvq.SetImageFileName("holiday.jpg");
        nvq.Close();
    }
    for (const Interface& i : kInterfaces) {
        SCOPED_TRACE(i.name);
        p.app.options.useClass = i.useClass;
        p.app.options.useDibHandle = i.useDibHandle;
        CNvqDoc* doc = p.Open(companion);
        ASSERT_NE(doc, nullptr) << (p.messages.shown.empty() ? "" : p.Shown().back());
        // A null handle is here the result of a successful open, so code that uses GetDib on a
        // document has to allow for it.
        EXPECT_EQ(doc->GetDib(), nullptr);
        EXPECT_EQ(doc->ImageFileName(), "holiday.jpg");
        doc->OnCloseDocument();
        Program::Settle();
    }
}

TEST(PeekviewDocument, RefusedAndFailedSavesLeaveTheOldFileAsItWas)
{
    Program p;
    std::string jpeg = Temp("photo.jpg");
    // The length of 4 is given explicitly, and with the 200 letters the file has 204 bytes, the
    // size checked after the refused save.
    zvtest::WriteFile(jpeg, std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'j'));
    std::string old = Temp("old.nvq");
    MakeNvq(old, {.seed = 3});
    // Taken once before the loop, so each round compares with the same original and damage done in
    // an earlier round shows up too.
    const std::string oldBytes = ReadAll(old);
    std::string source = Temp("source.nvq");
    MakeNvq(source);

    for (const Interface& i : kInterfaces) {
        SCOPED_TRACE(i.name);
        p.app.options.useClass = i.useClass;
        p.app.options.useDibHandle = i.useDibHandle;
        CNvqDoc* doc = p.Open(source);
        ASSERT_NE(doc, nullptr);

        p.messages.shown.clear();
        EXPECT_FALSE(doc->OnSaveDocument(jpeg));
        ASSERT_EQ(p.Shown(), std::vector<std::string>{"File not an NVQ format!"});
        EXPECT_EQ(ReadAll(jpeg).size(), 204u);

        // An 8-bit picture (as pasted from another program) cannot be written: the old file stays.
        doc->SetPicture(MakeDib(16, 16, 1, 8));
        doc->PreparePicture();
        // Set by hand so that the check after the failed save can show that the flag is still on.
        doc->SetModifiedFlag(true);
        p.messages.shown.clear();
        EXPECT_FALSE(doc->OnSaveDocument(old));
        ASSERT_EQ(p.messages.shown.size(), 1u);
        // Only this part of the text is looked for, so the check holds whatever words an interface
        // puts around it.
        EXPECT_NE(p.messages.shown[0].text.find("Error code"), std::string::npos) << p.messages.shown[0].text;
        EXPECT_EQ(ReadAll(old), oldBytes);
        EXPECT_TRUE(doc->IsModified());
        doc->OnCloseDocument();
        Program::Settle();
    }
    // No temporary file is left behind.
    int files = 0;
    if (DIR* d = ::opendir(zvtest::TestHome().c_str())) {
        // A search from position 0 backwards can match only at the start of the name, so this adds
        // 1 for each entry that begins with GQX.
        while (dirent* e = ::readdir(d))
            files += std::string(e->d_name).rfind("GQX", 0) == 0;
        ::closedir(d);
    }
    EXPECT_EQ(files, 0);
}

TEST(PeekviewDocument, CancelInTheProgressWindowGivesFalseAndKeepsTheModifiedFlag)
{
    Program p;
    std::string source = Temp("source.nvq");
    MakeNvq(source, {.width = 640, .height = 480});
    std::string target = Temp("target.nvq");
    // The target exists beforehand, so a cancelled save can be shown to keep its bytes and not
    // merely to create nothing.
    MakeNvq(target, {.seed = 9});
    const std::string targetBytes = ReadAll(target);
    for (const Interface& i : kInterfaces) {
        SCOPED_TRACE(i.name);
        p.app.options.useClass = i.useClass;
        p.app.options.useDibHandle = i.useDibHandle;
        CNvqDoc* doc = p.Open(source);
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        // Set only inside the callback. A zero timer needs event handling to fire, so a true value
        // after the save also proves that events ran during it and that a window was there.
        bool modal = false;
        // Cancel is pressed while the library writes.
        QTimer::singleShot(0, [doc, &modal] {
            if (CProgressDlg* w = doc->ProgressWindow()) {
                modal = w->windowModality() == Qt::ApplicationModal && w->isVisible();
                w->findChild<QPushButton*>("cancel")->click();
            }
        });
        EXPECT_FALSE(doc->OnSaveDocument(target));
        EXPECT_TRUE(modal);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(ReadAll(target), targetBytes);
        // The document must not keep a pointer to the window once the save has ended, whether by
        // cancel or by success.
        EXPECT_EQ(doc->ProgressWindow(), nullptr);

        // Cancel while opening turns the open into a failure too.
        QTimer::singleShot(0, [doc] {
            // Here the window is looked for among the application's top level widgets instead of
            // being asked from the document. Hidden ones are passed over so that the click reaches
            // the one in use.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible())
                    progress->findChild<QPushButton*>("cancel")->click();
        });
        // Called directly on the document that is already open, so its own true or false can be
        // read.
        EXPECT_FALSE(doc->OnOpenDocument(source));
        doc->OnCloseDocument();
        Program::Settle();
    }
}

TEST(PeekviewDocument, TheProgressWindowShowsRowsDoneOfTotal)
{
    Program p;
    CNvqDoc* doc = p.OpenNew("source.nvq");
    ASSERT_NE(doc, nullptr);
    CProgressDlg window;
    // Only while an open or save runs is there a window; outside one the procedure answers 1 and does nothing.
    EXPECT_EQ(CNvqDoc::ProgressProc(30, 100, doc), 1);
    EXPECT_EQ(CNvqDoc::ProgressProc(30, 100, nullptr), 1);
    p.app.options.showProgress = true;
    // The value -1 remains if the timer never finds a window, and then both checks at the end
    // fail.
    int seenValue = -1, seenMax = -1;
    QTimer::singleShot(0, [doc, &seenValue, &seenMax] {
        if (CProgressDlg* w = doc->ProgressWindow()) {
            seenValue = w->Value();
            seenMax = w->Maximum();
        }
    });
    ASSERT_TRUE(doc->OnSaveDocument(Temp("out.nvq")));
    // The first report the window saw was done of total, not one step.
    EXPECT_GT(seenValue, 1);
    EXPECT_EQ(seenMax, 100);
}

// A picture reports every row: the bar moves, and events go through, on the
// first report and then once per interval, not once a row.
TEST(PeekviewDocument, TheProgressWindowMovesAtAPaceNotOnceARow)
{
    Program p;
    // Time moves only through Advance, which makes the edge of the interval exact and the test
    // independent of the machine's speed.
    zvtest::FakeClock clock;
    CProgressDlg window;
    EXPECT_TRUE(window.UpdateDue());
    EXPECT_FALSE(window.UpdateDue());
    clock.Advance(39);
    EXPECT_FALSE(window.UpdateDue());
    // The refused call at 39 did not restart the interval: 39 + 1 = 40 counts from the last call
    // that answered true. That true answer starts the next interval, so the call right after it is
    // refused again.
    clock.Advance(1);
    EXPECT_TRUE(window.UpdateDue());
    EXPECT_FALSE(window.UpdateDue());
}

TEST(PeekviewDocument, LibraryFailuresShowTheLibrarysCodeAndLeaveNoFileOpen)
{
    Program p;
    std::string good = Temp("good.nvq");
    MakeNvq(good, {.thumbnails = 0});
    std::string bytes = ReadAll(good);
    std::string damaged = Temp("damaged.nvq");
    // The first 16 bytes stay and the rest becomes one repeated byte. The size is unchanged, so it
    // is the content that makes the open fail and not a short file.
    zvtest::WriteFile(damaged, bytes.substr(0, 16) + std::string(bytes.size() - 16, '\x5A'));

    // The expected text is only the beginning of the message; the error code that follows it is
    // checked separately.
    struct Case {
        const char* name;
        std::string path;
        bool useClass;
        const char* expected;
    } cases[] = {
        {"damaged, functions", damaged, false, "Unable to get DIB handle!  Error code "},
        {"damaged, class", damaged, true, "Error reading NVQ image!  Error code "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.app.options.useClass = c.useClass;
        p.messages.shown.clear();
        // Reset so that a code other than 0 in the message must have been set during this open.
        platform::SetLastError(0);
        int before = OpenFiles();
        EXPECT_EQ(p.Open(c.path), nullptr);
        Program::Settle();
        ASSERT_FALSE(p.messages.shown.empty());
        const platform::MessageRequest& shown = p.messages.shown.front();
        ASSERT_EQ(shown.text.rfind(c.expected, 0), 0u) << shown.text;
        ASSERT_EQ(shown.args.size(), 1u);
        // The code is the library's own, not a stale or empty one.
        EXPECT_NE(shown.args[0], "0");
        // The message is exactly the prefix and the code, with nothing after it.
        EXPECT_EQ(shown.text, c.expected + shown.args[0]);
        // A failed open has to close its file on both routes, or the descriptor count would grow
        // by one.
        EXPECT_EQ(OpenFiles(), before);
    }
}

TEST(PeekviewDocument, OnlyAnExistingRegularFileIsPlayed)
{
    Program p;
    std::string wav = Temp("ding.wav");
    zvtest::WriteFile(wav, "RIFF");
    // The cases are a regular file, a missing one, a directory, and a device that exists but would
    // never come to an end when read. Existence alone is therefore not enough for a sound to be
    // played.
    struct Case {
        std::string sound;
        bool played;
    } cases[] = {{wav, true}, {Temp("missing.wav"), false}, {zvtest::TestHome(), false}, {"/dev/zero", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        std::string path = Temp("sound.nvq");
        MakeNvq(path, {.sound = c.sound});
        p.sound.played.clear();
        CNvqDoc* doc = p.Open(path);
        ASSERT_NE(doc, nullptr);
        // The path is reported as stored in the file even when nothing is played for it.
        EXPECT_EQ(doc->SoundPath(), c.sound);
        EXPECT_EQ(p.sound.played.size(), c.played ? 1u : 0u);
        doc->OnCloseDocument();
        Program::Settle();
    }
}
