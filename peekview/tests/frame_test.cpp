// The program as a user drives it: menus and their check marks, the dialogs,
// the rotate and convert commands on files picked in the file dialog,
// printing, and the desktop's ways of opening files.
#include "nvqview.h"
#include "peekviewmainframe.h"
#include "peekviewtesting.h"
#include "sharpenamountdlg.h"

#include "nvqlib/picture/nvqformat.h"
#include "platform/docview/childframe.h"
#include "platform/docview/doctemplate.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <map>

#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

using namespace pvtest;

namespace {

// Finds a menu of the menu bar by its exact text, with the ampersand of the shortcut included.
// Entries without a menu are skipped, and the result is null if no title matches.
QMenu* TopMenu(platform::MainFrame* frame, const QString& title)
{
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// Creates the folder with its parents when needed; a folder that is already there is no error. The
// tests can therefore save pictures in any order.
std::string ShotPath(const char* name)
{
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    return std::string(ZV_SCREENSHOT_DIR) + "/" + name;
}

// A PPM of width x height: the left half red, the right half blue.
std::string RedBluePpm(int width, int height)
{
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // The explicit length of 3 keeps the zero bytes, which would otherwise end the C string early.
    // A picture of 32 x 16 gets 32 * 16 * 3 = 1536 bytes behind its header.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ppm += x < width / 2 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\x00\xFF", 3);
    return ppm;
}

// The pixels of a JPEG as djpeg decodes them.
std::string Decoded(const std::string& jpeg) { return Shell("djpeg -pnm '" + jpeg + "'"); }

// The colour of pixel (x, y) of a binary PPM.
QRgb PpmPixel(const std::string& ppm, int x, int y)
{
    int width = 0, height = 0, max = 0, offset = 0;
    // %n stores how many characters were read up to the maximum value, and the 1 added below skips
    // the single line break after it. With the header "P6 16 32 255" the offset is 12, the samples
    // start at byte 13, and pixel (8, 4) lies 3 * (4 * 16 + 8) = 216 bytes further on.
    std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &max, &offset);
    const auto* p = reinterpret_cast<const unsigned char*>(ppm.data()) + offset + 1 + 3 * (y * width + x);
    return qRgb(p[0], p[1], p[2]);
}

// Each channel may differ by up to 39, because JPEG coding does not give back exact colours. Pure
// red and pure blue are still far apart under this rule.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

TEST(PeekviewFrame, OptionsStartWithTheFirstFiveCheckedAndTheMainFrameShowsAPicture)
{
    Program p;
    std::string path = Temp("garden.nvq");
    MakeNvq(path, {.caption = "Garden in May", .description = "The roses by the south wall", .width = 480,
                   .height = 360, .seed = 5});
    ASSERT_NE(p.Open(path), nullptr);
    // An idle pass runs before each reading of the check marks, here and after the trigger below,
    // so the test does not depend on them being up to date right after a command.
    p.app.RunIdlePass();
    auto* frame = p.app.GetMainFrame();
    QMenu* options = TopMenu(frame, "&Options");
    ASSERT_NE(options, nullptr);
    // Texts and states are collected in menu order without separators, so the comparison also
    // fails when an entry is added, moved or renamed.
    std::vector<std::pair<std::string, bool>> checks;
    for (QAction* a : options->actions())
        if (!a->isSeparator())
            checks.emplace_back(a->text().toStdString(), a->isChecked());
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Use &Class Interface", true},          {"Use H&DIB Methods", true},      {"Show &Progress", true},
        {"Show C&aption and Description", true}, {"Play &Sound on Open", true},    {"&Get Thumbnail Only", false},
        {"Sharpen &Amount...", false},
    };
    EXPECT_EQ(checks, expected);
    // A switch flips its option and its check mark.
    options->actions()[5]->trigger();
    // The action just triggered is number 5 of the raw list, in which separators count too. It is
    // the thumbnail switch only as long as no separator comes before it.
    p.app.RunIdlePass();
    EXPECT_TRUE(p.app.options.thumbnailOnly);
    EXPECT_TRUE(options->actions()[5]->isChecked());
    // The document type's menus are shown while a document is open.
    for (const char* title : {"&File", "&Edit", "&View", "&Options", "&Window", "&Help"})
        EXPECT_NE(TopMenu(frame, title), nullptr) << title;

    frame->resize(700, 520);
    if (auto* child = dynamic_cast<platform::ChildFrame*>(frame->MDIGetActive()))
        child->showMaximized();
    // Lets the new size and the maximized child take effect before the window is grabbed.
    QApplication::processEvents();
    ASSERT_TRUE(frame->grab().save(QString::fromStdString(ShotPath("peekview_main.png"))));
}

// New documents are numbered by the document name and their windows cascade
// inside the area; the main window names the active document, and Save As
// offers the document's name.
TEST(PeekviewFrame, NewDocumentWindowsAreNamedAndCascaded)
{
    Program p;
    auto* frame = p.app.GetMainFrame();
    EXPECT_EQ(frame->windowTitle(), "Peekview");
    QAction* newButton = nullptr;
    // The button is found by the command number in its data, so the test does not depend on its
    // text or place.
    for (QAction* a : frame->findChild<QToolBar*>()->actions())
        if (a->data().toUInt() == platform::Application::kCmdFileNew)
            newButton = a;
    ASSERT_NE(newButton, nullptr);
    newButton->trigger();
    newButton->trigger();
    QApplication::processEvents();
    ASSERT_NE(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(frame->MDIGetActive()->windowTitle(), "Nvq2");
    EXPECT_EQ(frame->windowTitle(), "Peekview - Nvq2");
    QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->pos(), QPoint(0, 0));
    EXPECT_GT(windows[1]->pos().y(), 0);
    // The second window is moved by the same distance to the right and down, and it must still lie
    // wholly inside the area.
    EXPECT_EQ(windows[1]->pos().x(), windows[1]->pos().y());
    EXPECT_TRUE(frame->MdiArea()->rect().contains(windows[1]->geometry())) << windows[1]->geometry().x();

    QString offered;
    // The answer has to be set up before the command: the dialog is modal, so RouteCommand returns
    // only after the callback has closed it. Rejecting it means that nothing is saved.
    zvtest::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        // value(0) gives an empty text when no file is selected, so a missing name fails the
        // comparison below instead of reading past the list.
        offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->reject();
    });
    frame->RouteCommand(57604); // File > Save As
    EXPECT_EQ(offered, "Nvq2.nvq");

    std::string path = Temp("named.nvq");
    MakeNvq(path);
    ASSERT_NE(p.Open(path), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), "Peekview - named.nvq");
    frame->MdiArea()->closeAllSubWindows();
    // The closed windows are removed by pending deletions, which have to run before the title is
    // expected to be the bare program name again.
    Program::Settle();
    QApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), "Peekview");
}

// The tool bar's buttons each show their own picture (no theme here: the
// pictures are the program's own).
TEST(PeekviewFrame, ToolBarButtonsShowTheirOwnPictures)
{
    Program p;
    auto* bar = p.app.GetMainFrame()->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    std::map<unsigned, QImage> pictures;
    // Pictures are keyed by command number. Two buttons with the same number would share one
    // entry, so a size of 8 also means eight different commands.
    for (QAction* a : bar->actions())
        if (!a->isSeparator())
            pictures[a->data().toUInt()] = a->icon().pixmap(16, 16).toImage();
    ASSERT_EQ(pictures.size(), 8u);
    for (const auto& [id, image] : pictures) {
        EXPECT_FALSE(image.isNull()) << id;
        // Every picture is compared with every other one, and the test on the two numbers lets a
        // picture match itself.
        for (const auto& [other, otherImage] : pictures)
            EXPECT_TRUE(id == other || image != otherImage) << id << " looks like " << other;
    }
    // Cut is not the trash can, nor print a network drive.
    QStyle* style = QApplication::style();
    EXPECT_NE(pictures[57635], style->standardIcon(QStyle::SP_TrashIcon).pixmap(16, 16).toImage());
    EXPECT_NE(pictures[57607], style->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16).toImage());
    ASSERT_TRUE(bar->grab().save(QString::fromStdString(ShotPath("peekview_toolbar.png"))));
}

TEST(PeekviewFrame, TheViewDrawsCaptionDescriptionAndACompanionsFileName)
{
    Program p;
    std::string companion = Temp("beach.nvq");
    {
        // The inner block ends the writer's life before the program opens the same file.
        CNvqFormat nvq(companion.c_str(), 0x1001);
        nvq.SetImageFileName("beach.jpg");
        nvq.Close();
    }
    CNvqDoc* doc = p.Open(companion);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CNvqView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    // A fixed size keeps the pixel ranges read below inside the grabbed picture.
    view->GetParentFrame()->resize(300, 200);
    QApplication::processEvents();
    QImage shot = view->viewport()->grab().toImage();
    shot.save(QString::fromStdString(ShotPath("peekview_companion.png")));
    // Gives the number of dark pixels, not of rows: those with a grey value under 100 in columns
    // 10 to 119, from row top up to but not including row bottom.
    auto darkRows = [&shot](int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 10; x < 120; ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark;
    };
    // The name in black from (10, 40); nothing above it, as the file has no caption.
    EXPECT_GT(darkRows(40, 56), 10);
    // Rows 38 and 39 belong to neither range, so a pixel of the name that reaches slightly above
    // its line fails neither check.
    EXPECT_EQ(darkRows(0, 38), 0);
}

TEST(PeekviewFrame, SharpenAmountDialogPutsFixedAmountsAndRefusesCustomOutOfRange)
{
    Program p;
    // Receives the text and the enabled state of the field five times: once as the dialog opens
    // and once after each of the four fixed choices.
    std::vector<std::pair<std::string, bool>> fields;
    bool refusedStayedOpen = false;
    // The callback runs while RouteCommand below is still waiting for the modal dialog, so the
    // local variables it captures are alive and filled when the checks are reached.
    zvtest::AnswerNextModal<CSharpenAmountDlg>([&](CSharpenAmountDlg* d) {
        auto* field = d->findChild<QLineEdit*>("amount");
        fields.emplace_back(field->text().toStdString(), field->isEnabled());
        for (const char* radio : {"none", "slightly", "more", "heavily"}) {
            d->findChild<QRadioButton*>(radio)->click();
            fields.emplace_back(field->text().toStdString(), field->isEnabled());
        }
        d->findChild<QRadioButton*>("custom")->click();
        EXPECT_TRUE(field->isEnabled());
        // One above the highest amount of 19, so Ok has to show the message and leave the dialog
        // open.
        field->setText("20");
        d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
        // Read here because the second Ok closes the dialog, after which its visibility says
        // nothing about the refusal.
        refusedStayedOpen = d->isVisible();
        // A fixed choice replaces the refused 20 with 17, so the second Ok succeeds without a
        // further message. This is why exactly one message is expected later.
        d->findChild<QRadioButton*>("heavily")->click();
        d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
    });
    p.app.GetMainFrame()->RouteCommand(CMainFrame::kCmdSharpenAmount);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"0", false}, {"0", false}, {"12", false}, {"15", false}, {"17", false}};
    EXPECT_EQ(fields, expected);
    EXPECT_TRUE(refusedStayedOpen);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, "Please enter an integer between 0 and 19.");
    EXPECT_EQ(p.app.options.sharpenAmount, 17);
    EXPECT_EQ(p.app.options.sharpenChoice, CSharpenAmountDlg::Heavily);

    std::string path = Temp("soft.nvq");
    MakeNvq(path, {.width = 96, .height = 64});
    CNvqDoc* doc = p.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Bytes(doc->GetDib()), LibraryDecode(path, 17));
    // Shows that sharpening really changes this picture. Otherwise the comparison above would hold
    // even if the amount were ignored.
    EXPECT_NE(Bytes(doc->GetDib()), LibraryDecode(path, 0));

    // The dialog opens again with the stored choice: the field stays disabled.
    bool enabled = true;
    // The flag starts as true, so the final check fails if the dialog never opens. Rejecting the
    // dialog keeps this second visit from changing the options.
    zvtest::AnswerNextModal<CSharpenAmountDlg>([&](CSharpenAmountDlg* d) {
        enabled = d->findChild<QLineEdit*>("amount")->isEnabled();
        d->reject();
    });
    p.app.GetMainFrame()->RouteCommand(CMainFrame::kCmdSharpenAmount);
    EXPECT_FALSE(enabled);
}

TEST(PeekviewFrame, RotateAndConvertCommandsMatchJpegtranAndKeepTheColours)
{
    Program p;
    auto* frame = p.app.GetMainFrame();
    std::string ppm = Temp("rb.ppm");
    // Both sides are multiples of 16, so jpegtran can turn the picture without partial blocks at
    // its edges.
    zvtest::WriteFile(ppm, RedBluePpm(32, 16));
    std::string jpeg = Temp("photo.jpg");
    Shell("cjpeg -quality 90 '" + ppm + "' > '" + jpeg + "'");
    std::string expected = Temp("expected.jpg");
    // The expected picture is made first, because the command writes its result over the file that
    // was picked.
    Shell("jpegtran -rotate 90 '" + jpeg + "' > '" + expected + "'");

    zvtest::AnswerFileDialog(jpeg);
    frame->RouteCommand(CMainFrame::kCmdRotateJpeg);
    std::string turned = Decoded(jpeg);
    // Shell gives an empty text when a tool fails, and two empty texts would compare as equal.
    ASSERT_FALSE(turned.empty());
    EXPECT_EQ(turned, Decoded(expected));
    // Turned clockwise: the red left half is now on top.
    EXPECT_TRUE(Near(PpmPixel(turned, 8, 4), qRgb(255, 0, 0)));
    // The turned picture is 16 wide and 32 high, so row 4 lies in its upper half and row 28 in its
    // lower half.
    EXPECT_TRUE(Near(PpmPixel(turned, 8, 28), qRgb(0, 0, 255)));

    // An NVQ turned in place, then converted: the same as jpegtran on the converted original.
    peekview::HDIB dib = MakeDib(32, 16);
    {
        auto* h = static_cast<std::uint8_t*>(platform::BlockLock(dib));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                // The header takes 40 bytes and a row 32 * 3 = 96, already a multiple of 4 and so
                // without padding. Pixel (20, 1) starts at 40 + 96 + 60 = 196. The bytes are in
                // the order blue, green, red, so the left half, with 255 in the third byte, is
                // red.
                std::uint8_t* px = h + 40 + y * 96 + x * 3;
                px[0] = x < 16 ? 0 : 255, px[1] = 0, px[2] = x < 16 ? 255 : 0;
            }
        platform::BlockUnlock(dib);
    }
    std::string nvq = Temp("turn.nvq");
    {
        CNvqFormat format;
        ASSERT_TRUE(format.SaveDibHandle(dib, nvq.c_str(), 0x1001, nullptr, nullptr, 3, 90, 0xFFFF, 0));
        format.Close();
    }
    // The test allocated the block and frees it itself, after the file has been written and
    // closed.
    platform::BlockFree(dib);
    std::string original = Temp("original.jpg");
    // Converted before the NVQ is turned, since the rotate command changes that file in place and
    // the unturned picture would then be gone.
    ASSERT_TRUE(CNvqFormat::NvqToJpeg(nvq.c_str(), original.c_str()));
    std::string expectedNvq = Temp("expected-nvq.jpg");
    Shell("jpegtran -rotate 90 '" + original + "' > '" + expectedNvq + "'");

    zvtest::AnswerFileDialog(nvq);
    frame->RouteCommand(CMainFrame::kCmdRotateNvq);
    // An answer serves one dialog, so the second command needs its own, although both pick the
    // same file.
    zvtest::AnswerFileDialog(nvq);
    frame->RouteCommand(CMainFrame::kCmdConvertNvq);
    // The conversion puts its result beside the source under the same name, so turn.nvq gives
    // turn.jpg.
    std::string converted = Decoded(Temp("turn.jpg"));
    ASSERT_FALSE(converted.empty());
    // The same picture as jpegtran's; the conversion codes it anew, so values may differ by a few levels.
    std::string expectedPixels = Decoded(expectedNvq);
    // Equal sizes are required before the loop below, which uses one index for both texts.
    ASSERT_EQ(converted.size(), expectedPixels.size());
    // These 12 characters are "P6", the sides 16 and 32 and the maximum 255. They must match
    // exactly, while the pixels after them may differ a little.
    EXPECT_EQ(converted.substr(0, 12), expectedPixels.substr(0, 12));
    int worst = 0;
    // The step through std::uint8_t matters where char is signed: bytes 255 and 0 would otherwise
    // be -1 and 0 and seem to differ by only 1.
    for (std::size_t i = 12; i < converted.size(); ++i)
        worst = std::max(worst, std::abs(int(std::uint8_t(converted[i])) - int(std::uint8_t(expectedPixels[i]))));
    EXPECT_LE(worst, 6);
    EXPECT_TRUE(Near(PpmPixel(converted, 8, 4), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(PpmPixel(converted, 8, 28), qRgb(0, 0, 255)));
    // Nothing has been reported up to here, so the messages of the two failing files below are
    // numbers 0 and 1.
    EXPECT_TRUE(p.messages.shown.empty());

    // A call that throws is reported, and so is a file the library refuses (left as it was).
    std::string broken = Temp("broken.nvq");
    // The start of a real NVQ file is kept and only what follows is replaced.
    zvtest::WriteFile(broken, ReadAll(nvq).substr(0, 16) + std::string(400, 'Z'));
    zvtest::AnswerFileDialog(broken);
    frame->RouteCommand(CMainFrame::kCmdRotateNvq);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, "Exception caught will rotating NVQ");
    EXPECT_EQ(p.messages.shown[0].caption, "Error");

    std::string text = Temp("text.jpg");
    zvtest::WriteFile(text, "not a picture");
    zvtest::AnswerFileDialog(text);
    frame->RouteCommand(CMainFrame::kCmdRotateJpeg);
    // The list is not cleared between the two failures, so the second message is looked for at
    // index 1.
    ASSERT_EQ(p.messages.shown.size(), 2u);
    EXPECT_EQ(p.messages.shown[1].text, "Unable to rotate the JPEG file!");
    EXPECT_EQ(p.messages.shown[1].caption, "Error");
    EXPECT_EQ(ReadAll(text), "not a picture");
}

TEST(PeekviewFrame, APrintedPictureFillsThePageWidth)
{
    Program p;
    std::string path = Temp("print.nvq");
    MakeNvq(path, {.width = 400, .height = 300});
    CNvqDoc* doc = p.Open(path);
    ASSERT_NE(doc, nullptr);
    // This is the application's own printer, taken by reference, so the format, file and page size
    // set here apply to the object handed to PrintTo.
    QPrinter& printer = p.app.Printer();
    std::string pdf = Temp("print.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(doc->GetFirstView()->PrintTo(printer));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    std::string list = Shell("pdfimages -list '" + pdf + "' | tail -n 1");
    int width = 0, height = 0, xppi = 0, yppi = 0;
    char type[16], color[16], enc[16], interp[16];
    int page, num, comp, bpc, object, id;
    // Each text field is limited to 15 characters, which with the closing zero fills its array of
    // 16. The size and ratio columns at the end of the row are not read, which leaves 14 values.
    ASSERT_EQ(std::sscanf(list.c_str(), "%d %d %15s %d %d %15s %d %d %15s %15s %d %d %d %d", &page, &num, type,
                          &width, &height, color, &comp, &bpc, enc, interp, &object, &id, &xppi, &yppi),
              14)
        << list;
    // The picture is stored with its own pixel count and enlarged by its resolution on the page,
    // not by adding pixels.
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    // Shown as wide as the printable width of the page, in the picture's proportions.
    double shownInches = double(width) / xppi;
    // The width shown follows from pixels and resolution: 400 pixels at 50 ppi are 8 inches.
    // pdfimages prints whole numbers, and at 51 ppi the result would be about 7.84, hence the
    // tolerance in the comparison.
    double pageInches = printer.pageLayout().paintRect(QPageLayout::Inch).width();
    EXPECT_NEAR(shownInches, pageInches, 0.15);
    // Nearly equal resolutions in both directions mean that the picture is not stretched.
    EXPECT_NEAR(double(xppi), double(yppi), 1.0);
}

TEST(PeekviewFrame, FilesOpenFromTheCommandLineAndWhenDroppedAndTheTypeIsRegistered)
{
    std::string path = Temp("start.nvq");
    MakeNvq(path);
    {
        // The inner block destroys this program before the next one is made, so two applications
        // never exist at once.
        Program p(path.c_str());
        EXPECT_EQ(p.app.DocTemplates().front()->GetDocuments().size(), 1u);
    }
    Program p;
    // Without a file nothing is open.
    EXPECT_TRUE(p.app.DocTemplates().front()->GetDocuments().empty());
    // The events below keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p.app.GetMainFrame(), &enter);
    // In a real drag the drop follows only when the entering was accepted, so this is checked on
    // its own.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p.app.GetMainFrame(), &drop);
    EXPECT_TRUE(p.messages.shown.empty()) << p.Shown().front();
    ASSERT_EQ(p.app.DocTemplates().front()->GetDocuments().size(), 1u);
    EXPECT_EQ(p.app.DocTemplates().front()->GetDocuments().front()->GetPathName(), path);

    // Both registration files are looked for in the data folder under the test home, not in the
    // user's own folders.
    std::string data_ = zvtest::TestHome() + "data/";
    std::string mime = ReadAll(data_ + "mime/packages/Peekview.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-nvq\">"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.nvq\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<comment>Peekview File Type</comment>"), std::string::npos);
    std::string entry = ReadAll(data_ + "applications/Peekview.desktop");
    EXPECT_NE(entry.find("MimeType=application/x-nvq;"), std::string::npos) << entry;
    // The entry must name the executable that is running now, in quotes so that a path with spaces
    // stays one argument. %f is the desktop standard's place for a single file.
    EXPECT_NE(entry.find("Exec=\"" + QApplication::applicationFilePath().toStdString() + "\" %f"), std::string::npos);
}
