/*
 * Runs documents, templates and frames together in a test application, with fake document files
 * and scripted answers in place of dialogs, so that nothing waits for a user. Fixture starts the
 * application and registers one template for type 0x10000. The tests then create, open, save and
 * close documents, and check the template's document list, the titles and the recorded messages.
 * Settings on PictureDocument and on the fake services decide beforehand how a save or a dialog
 * will turn out. They have to be in place before the command runs, because the command asks for
 * them while it is running.
 */
#include "fakedocumentfiles.h"
#include "gqxdocframewindow.h"
#include "gqxdocument.h"
#include "gqxview.h"
#include "testapplication.h"

#include "platform/docview/childframe.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/doctemplate.h"
#include "platform/docview/mainframe.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "resources/quelvarstrings.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

// Supplies the texts that the message checks compare word for word.
const platform::StringTable& quelvar_strings();

namespace {

// A document with no content whose outcomes are set from outside. Loading and creating succeed,
// SaveToFile returns saveResult without touching the file, and the save-as dialog builds its
// answer from the saveAs fields.
struct PictureDocument : GQXDocument {
    // Shared by all documents, so numbers run on from one to the next. Fixture sets it back to 1,
    // without which the expected Image1 would depend on the tests run before.
    static inline int16_t counter = 1;
    // 0 means success. Tests of a failure set one of the kResult codes.
    int saveResult = 0;
    std::string saveAsPath; // what the save-as dialog answers; empty: Cancel
    // Copied, like saveAsError, into the file the dialog returns. It is from there that a failed
    // SaveAs takes its explanation.
    int saveAsImageStatus = 0;
    std::string saveAsError;

    bool LoadDocument() override { return true; }
    bool InitNewDocument() override { return true; }
    int16_t GetNextUntitledNumber() override { return counter++; }
    const std::string& GetTypeName() const override
    {
        // Static because the function returns a reference, which must outlive the call.
        static const std::string name = "Image";
        return name;
    }
    int SaveToFile(FrameworkDocumentFile&) override { return saveResult; }
    std::unique_ptr<FrameworkSaveAsDialog> CreateSaveAsDialog() override
    {
        // Keeps a reference to the document and reads its fields in Run, so values changed after
        // the dialog was made still count.
        struct Dialog : FrameworkSaveAsDialog {
            PictureDocument& doc;
            explicit Dialog(PictureDocument& d) : doc(d) {}
            std::unique_ptr<FrameworkDocumentFile> Run(GQXDocument&) override
            {
                if (doc.saveAsPath.empty())
                    return nullptr;
                auto file = std::make_unique<FakeDocumentFile>(doc.saveAsPath);
                file->imageStatus = doc.saveAsImageStatus;
                file->errorText = doc.saveAsError;
                return file;
            }
        };
        return std::make_unique<Dialog>(*this);
    }
};

// Does the least a frame needs from a view: it draws nothing and ignores changes.
struct PlainView : GQXView {
    PlainView() : GQXView(Scrolling::ScrollView) {}
    void OnDocumentChanged() override {}
    void Draw(GQXDisplayContext&, const GQRect&) override {}
    void RecalcSizes() override {}
    unsigned GetViewType() override { return 0x10000; }
};

struct Fixture {
    // Uses EXPECT_TRUE because the fatal ASSERT macros contain a return statement and cannot be
    // used in a constructor. The string table is set before InitInstance so that messages during
    // the start find their texts.
    Fixture()
    {
        platform::SetCurrentStringTable(&quelvar_strings());
        PictureDocument::counter = 1;
        EXPECT_TRUE(app.InitInstance());
        pictures = new platform::DocTemplate(3, [] { return new PictureDocument; },
                                             [] { return new GQXDocFrameWindow; }, [] { return new PlainView; });
        app.RegisterDocTemplate(pictures, 0x10000);
    }
    // In the destructor, so the application is shut down even when a failed assertion leaves a
    // test early.
    ~Fixture() { app.ExitInstance(); }

    // Null when no document was made or when it is of another class, so callers check before use.
    PictureDocument* NewPicture() { return dynamic_cast<PictureDocument*>(app.NewDocumentOfType(0x10000)); }
    platform::Document* ActiveDocument() const
    {
        // Events still in the queue may change the active child window, so they are delivered
        // before the frame is asked.
        QApplication::processEvents();
        platform::ChildFrame* f = app.GetMainFrame()->MDIGetActive();
        return f ? f->GetActiveDocument() : nullptr;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so messages and files exist before the application starts and until it is gone.
    zvtest::ScriptedMessages messages;
    FakeDocumentFileServices files;
    TestApplication app;
    platform::DocTemplate* pictures;
};

} // namespace

TEST(Documents, TemplatesAreFoundByTheHighSixteenBits)
{
    Fixture f;
    // Shifted right by 16 bits, each of these gives 1, the same as the registered 0x10000. The two
    // types in the second loop give 0 and 2 and find nothing.
    for (uint32_t type : {0x1000Cu, 0x1001Eu, 0x10000u})
        EXPECT_EQ(f.app.FindDocTemplate(type), f.pictures) << std::hex << type;
    for (uint32_t type : {0x0000Cu, 0x2000Cu})
        EXPECT_EQ(f.app.FindDocTemplate(type), nullptr) << std::hex << type;
}

TEST(Documents, NewDocumentsAreNamedAfterTheirTypeAndNumber)
{
    Fixture f;
    for (const char* name : {"Image1", "Image2", "Image3"}) {
        PictureDocument* doc = f.NewPicture();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetName(), name);
        EXPECT_EQ(doc->GetTitle(), name);
        EXPECT_EQ(f.app.GetMainFrame()->MDIGetActive()->windowTitle().toStdString(), name);
    }
    EXPECT_TRUE(f.app.RecentFiles().empty()); // unsaved names never enter the recent files
    // File New creates no document.
    f.app.RouteCommand(kCmdFileNew);
    EXPECT_EQ(f.pictures->GetDocuments().size(), 3u);
}

TEST(Documents, OpeningAPathThatIsOpenActivatesThatDocument)
{
    Fixture f;
    // No such file is created on disk; the fake services answer for the path.
    platform::Document* a = f.app.OpenByContent("/pictures/a.jpg");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPathName(), "/pictures/a.jpg");
    EXPECT_EQ(a->GetTitle(), "a.jpg");
    platform::Document* b = f.app.OpenByContent("/pictures/b.jpg");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(f.ActiveDocument(), b);

    // The same pointer comes back and the count stays at 2: the path is compared with the open
    // documents before a new one is made.
    EXPECT_EQ(f.app.OpenByContent("/pictures/a.jpg"), a);
    EXPECT_EQ(f.ActiveDocument(), a);
    EXPECT_EQ(f.pictures->GetDocuments().size(), 2u);
    // The same path in another case is another file.
    platform::Document* upper = f.app.OpenByContent("/pictures/A.jpg");
    EXPECT_NE(upper, a);
    EXPECT_EQ(f.pictures->GetDocuments().size(), 3u);
}

TEST(Documents, AFileOfAnotherFormatOpensNothing)
{
    Fixture f;
    // Makes files whose header check fails. The object is handed to nobody, and the fixture's own
    // services would have opened the path, so the null result also shows that the services built
    // last are the ones asked.
    struct Refusing : FakeDocumentFileServices {
        std::unique_ptr<FrameworkDocumentFile> CreateDocumentFile(const std::string& p, uint32_t, bool, bool) override
        {
            auto file = std::make_unique<FakeDocumentFile>(p);
            file->headerResult = 1;
            return file;
        }
    } refusing;
    EXPECT_EQ(f.app.OpenByContent("/pictures/not-a-picture.jpg"), nullptr);
    EXPECT_TRUE(f.pictures->GetDocuments().empty());
    // Refusing a format is not reported here; the caller learns of it only from the null result.
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(Documents, AFailedSaveAsChangesNothing)
{
    Fixture f;
    PictureDocument* doc = f.NewPicture();
    doc->SetModified(true);
    doc->saveAsPath = "/full/disk/a.jpg";
    doc->saveResult = GQXDocument::kResultFileError;
    doc->saveAsError = "No space left on device";
    // Sent to the main frame, so the test also covers the route from there to the active document.
    f.app.GetMainFrame()->RouteCommand(GQXDocument::kCmdFileSaveAs);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].id, quelvarstrings::kSaveFailed);
    // The general sentence comes first, then a line break and the error text of the file that
    // failed.
    EXPECT_EQ(f.messages.shown[0].text, "The picture could not be saved.\nNo space left on device");
    EXPECT_EQ(doc->GetName(), "Image1");
    EXPECT_EQ(doc->GetTitle(), "Image1");
    // The file from the dialog is dropped after the failure. The document keeps its name, its
    // number and its modified mark, so the user can try again and is still asked when closing.
    EXPECT_EQ(doc->GetDocumentFile(), nullptr);
    EXPECT_EQ(doc->GetNewNumber(), 1);
    EXPECT_TRUE(doc->IsModified());

    // A size the format does not allow says so.
    doc->saveResult = GQXDocument::kResultImageError;
    doc->saveAsImageStatus = GQXDocument::kImageSizeNotAllowed;
    // saveAsError is still set from the first attempt but does not appear in the text below, so
    // the result code decides which reason is shown.
    doc->SaveAs();
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[1].text, "The picture could not be saved.\nThe picture is too large to be saved in this format.");
}

TEST(Documents, ASuccessfulSaveAsRenamesTheDocumentAfterItsFile)
{
    Fixture f;
    PictureDocument* doc = f.NewPicture();
    doc->SetModified(true);
    doc->saveAsPath = "/pictures/holiday.jpg";
    doc->SaveAs();
    EXPECT_TRUE(f.messages.shown.empty());
    // 0 marks a document that has a file of its own and is no longer counted as untitled.
    EXPECT_EQ(doc->GetNewNumber(), 0);
    EXPECT_EQ(doc->GetTitle(), "holiday.jpg");
    EXPECT_EQ(doc->GetPathName(), "/pictures/holiday.jpg");
    EXPECT_FALSE(doc->IsModified());
}

TEST(Documents, ClosingAskstoSaveNoDiscardsCancelKeeps)
{
    Fixture f;
    PictureDocument* doc = f.NewPicture();
    doc->SetModified(true);
    platform::ChildFrame* frame = f.app.GetMainFrame()->MDIGetActive();
    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    f.messages.Answer(platform::MessageAnswer::Cancel);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, "Save changes to Image1?");
    EXPECT_EQ(f.messages.shown[0].buttons, platform::MessageButtons::YesNoCancel);
    // After Cancel both the frame and its document stay, which is what allows the second close.
    EXPECT_EQ(f.pictures->GetDocuments().size(), 1u);
    f.messages.Answer(platform::MessageAnswer::No);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(f.pictures->GetDocuments().empty());
}

TEST(Documents, FilesDroppedOnTheMainFrameAreOpened)
{
    Fixture f;
    std::string path = zvtest::TestHome() + "dropped.jpg";
    ASSERT_TRUE(zvtest::WriteFile(path, "picture"));
    QMimeData data;
    // The events below keep only a pointer to data, so it has to live until both have been
    // handled.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    platform::MainFrame* main = f.app.GetMainFrame();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the handler has run, so the result can be checked at once.
    QApplication::sendEvent(main, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &drop);
    ASSERT_EQ(f.pictures->GetDocuments().size(), 1u);
    EXPECT_EQ(f.pictures->GetDocuments()[0]->GetPathName(), path);
}

TEST(Documents, PrintSetupIsEnabledExactlyWithADefaultPrinter)
{
    // The printer state is a plain switch here, so the result does not depend on the machine
    // running the test. The application is not started, as the update only asks HasDefaultPrinter.
    struct WithPrinter : TestApplication {
        bool printer = false;
        bool HasDefaultPrinter() override { return printer; }
    } app;
    for (bool printer : {false, true}) {
        app.printer = printer;
        // A new update object in each pass, so the disabled state of the first cannot carry over
        // into the second.
        platform::CommandUpdate update(kCmdFilePrintSetup);
        update.DoUpdate(app);
        EXPECT_EQ(update.IsEnabled(), printer);
    }
}

TEST(Documents, TheCurrentFolderIsTheChosenFilesFolder)
{
    TestApplication app;
    app.SetCurrentFolder("");
    EXPECT_EQ(app.GetCurrentFolder(), "");
    std::string folder = zvtest::TestHome() + "chosen";
    // The folder must exist, since the process itself changes into it, as the last check shows.
    // The file a.jpg need not: only the part before it is used.
    ASSERT_TRUE(platform::MakeFolders(folder));
    app.SetCurrentFolder(folder + "/a.jpg");
    EXPECT_EQ(app.GetCurrentFolder(), folder);
    EXPECT_EQ(std::filesystem::current_path().string(), folder);
}

TEST(Documents, AFileNamedOnTheCommandLineIsOpenedAtStart)
{
    zvtest::ScriptedMessages messages;
    FakeDocumentFileServices files;
    std::string path = zvtest::TestHome() + "start.jpg";
    ASSERT_TRUE(zvtest::WriteFile(path, "picture"));
    int argc = 2;
    char program[] = "frameworktest";
    // Laid out as main receives it, with a closing null pointer that argc does not count.
    char* argv[] = {program, path.data(), nullptr};
    {
        TestApplication app(argc, argv);
        auto* pictures = new platform::DocTemplate(3, [] { return new PictureDocument; },
                                                   [] { return new GQXDocFrameWindow; }, [] { return new PlainView; });
        // Registered before InitInstance, unlike in Fixture, because InitInstance opens the named
        // file and needs a template by then.
        app.RegisterDocTemplate(pictures, 0x10000);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(pictures->GetDocuments().size(), 1u);
        EXPECT_EQ(pictures->GetDocuments()[0]->GetPathName(), path);
        app.ExitInstance();
    }
    // Without a file nothing is created.
    TestApplication plain;
    auto* none = new platform::DocTemplate(3, [] { return new PictureDocument; }, [] { return new GQXDocFrameWindow; },
                                           [] { return new PlainView; });
    plain.RegisterDocTemplate(none, 0x10000);
    ASSERT_TRUE(plain.InitInstance());
    EXPECT_TRUE(none->GetDocuments().empty());
    plain.ExitInstance();
}

TEST(Documents, FileOpenOpensWhatTheDialogChose)
{
    Fixture f;
    f.app.GetMainFrame()->RouteCommand(kCmdFileOpen); // Cancel: nothing
    EXPECT_TRUE(f.pictures->GetDocuments().empty());
    // Until this is set, the fake dialog answers as if it had been cancelled.
    f.files.openDialogChoice = "/pictures/chosen.jpg";
    f.app.GetMainFrame()->RouteCommand(kCmdFileOpen);
    ASSERT_EQ(f.pictures->GetDocuments().size(), 1u);
    EXPECT_EQ(f.pictures->GetDocuments()[0]->GetTitle(), "chosen.jpg");
    EXPECT_EQ(GetOpeningDocumentFile(), nullptr); // the document took the file over
}
