/*
 * Runs the folder tree against a private home and a mount table written by the test, with scripted
 * message boxes and popup menus, and checks what the tree lists, what it reports and what it does
 * on disk. A chosen folder reaches the frame as a queued report through the document's receiver;
 * keys first wait for the settle timer, while a click reports at release. Outside changes also go
 * through timers, which the tests fire by hand instead of waiting. Drags are made of Qt events,
 * and subclasses replace the drag loop to record the data or drop it at once. Files and folders
 * are really moved, copied and deleted.
 */
#include "gqxdriveview.h"

#include "browsefixtures.h"
#include "gqxdisktreedoc.h"

#include "browse/model/cdiskcatalogmanager.h"
#include "browse/model/contactsheetmodel.h"
#include "platform/files/folders.h"
#include "platform/files/mounttable.h"
#include "platform/files/pathparts.h"
#include "platform/files/trash.h"
#include "platform/shell/filedragdata.h"
#include "platform/testing/recordingsound.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/scriptedpopupmenus.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using browsetest::QuelvarStrings;
using browsetest::RecordingShell;

namespace {

// F_OK asks for existence alone, so a folder without write permission still counts.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The disk browser's sheet, as far as the watch reaches it.
class DiskSheet : public ContactSheetModel {
public:
    // Makes a manager only when none is set, so a repeated call keeps the one the model already
    // owns.
    void CreateCatalogManager() override
    {
        if (!Catalog())
            SetCatalog(std::make_unique<CDiskCatalogManager>());
    }
};

// Runs events until done says so or seconds pass; whether it did.
bool EventsUntil(const std::function<bool()>& done, double seconds = 5)
{
    // The steady clock keeps the limit right even when the system time is changed meanwhile.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met during the last pass counts although the
    // time has run out.
    return done();
}

// A private home: a desktop holding Alpha (only a hidden folder inside), Beta
// (with Inner) and a file; a documents folder with Letters; a card mounted as
// a second drive beside the root.
struct DriveViewTest : ::testing::Test {
    // Members are built in the order they stand in, and QApplication keeps references to argc and
    // argv, so these three have to come before app.
    int argc = 1;
    char name[8] = "tree";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    QuelvarStrings strings;
    RecordingShell shell;
    zvtest::ScriptedMessages messages;
    zvtest::ScriptedPopupMenus menus;
    const std::string home = zvtest::TestHome();
    const std::string desktop = home + "Desktop";
    std::string mountinfo = home + "mountinfo";
    GQXDiskTreeDoc document;
    std::vector<std::pair<std::string, bool>> reports;
    // Declared after document, which it points at, so that it is also destroyed before it.
    std::unique_ptr<GQXDriveView> tree;

    DriveViewTest()
    {
        // Parents stand before their children in the list because mkdir makes one level at a time.
        for (const char* folder : {"Desktop", "Desktop/Alpha", "Desktop/Alpha/.x", "Desktop/Beta", "Desktop/Beta/Inner",
                                   "Documents", "Documents/Letters", "card", "card/DCIM"})
            ::mkdir((home + folder).c_str(), 0755);
        zvtest::WriteFile(home + "Desktop/note.txt", "x");
        // The table is written and made known here, before a test creates a tree that lists the
        // drives from it.
        Mounts({{home + "card", "vfat"}});
        platform::SetMountTableFile(mountinfo);
        document.SetFolderReceiver([this](const std::string& path, bool force) { reports.push_back({path, force}); });
    }
    ~DriveViewTest() override
    {
        // The tree goes first, while the test's mount table still applies; only then is the
        // setting, which is not part of this fixture, put back.
        tree.reset();
        platform::SetMountTableFile({});
    }
    // Writes the whole table anew in the format of Linux's mountinfo, with the root first and then
    // one line for each mount. One card adds "2 1 8:2 / <home>card rw - vfat /dev/sdb0 rw". An
    // empty list leaves just the root, which is how a test takes the card out.
    void Mounts(const std::vector<std::pair<std::string, std::string>>& mounts)
    {
        std::string table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
        for (std::size_t i = 0; i < mounts.size(); ++i)
            table += std::to_string(i + 2) + " 1 8:" + std::to_string(i + 2) + " / " + mounts[i].first + " rw - " +
                     mounts[i].second + " /dev/sdb" + std::to_string(i) + " rw\n";
        zvtest::WriteFile(mountinfo, table);
    }
    void Show()
    {
        tree = std::make_unique<GQXDriveView>(&document);
        tree->resize(400, 600);
        tree->show();
        // Lets the window be laid out, since the click points are worked out from the rectangles
        // of the items.
        QApplication::processEvents();
    }
    // Searches the direct children for the whole label, case included. A null parent gives null,
    // so calls can be nested and the result tested once. The cast relies on the tree holding
    // DriveTreeItem objects throughout.
    DriveTreeItem* Child(QTreeWidgetItem* parent, const std::string& label)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0).toStdString() == label)
                return static_cast<DriveTreeItem*>(parent->child(i));
        }
        return nullptr;
    }
    std::vector<std::string> Labels(QTreeWidgetItem* parent)
    {
        std::vector<std::string> labels;
        for (int i = 0; i < parent->childCount(); ++i)
            labels.push_back(parent->child(i)->text(0).toStdString());
        return labels;
    }
    // Runs the queued report and answers what reached the frame since the
    // last call. A selection left to settle on a busy machine (timer 1 firing
    // for real) reports once more, unforced: only forced reports count then.
    std::vector<std::pair<std::string, bool>> Reports(bool forcedOnly = false)
    {
        QApplication::processEvents();
        std::vector<std::pair<std::string, bool>> got = std::exchange(reports, {});
        if (forcedOnly)
            std::erase_if(got, [](const auto& r) { return !r.second; });
        return got;
    }
    // A point a little inside the item's rectangle. For an item in a closed branch that rectangle
    // is empty and the point would land near the viewport's corner, on some other item, so the
    // branch has to be open and the item scrolled into view.
    QPoint LabelPoint(QTreeWidgetItem* item) { return tree->visualItemRect(item).topLeft() + QPoint(12, 6); }
    // The open label editor (closed ones linger until deleted later).
    QLineEdit* Editor()
    {
        for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    // Types text into the open label editor and presses Return.
    void Type(const QString& text)
    {
        // Events run before the search, because the editor may be opened by a queued call, and
        // again after Return, so that the rename and what it queues are done when the caller
        // looks.
        QApplication::processEvents();
        QLineEdit* editor = Editor();
        // A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
        ASSERT_TRUE(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DriveViewTest, DesktopHoldsDocumentsComputerWithItsDrivesAndTheDesktopsFolders)
{
    Show();
    DriveTreeItem* root = tree->RootItem();
    ASSERT_TRUE(root);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0).toStdString(), "Desktop");
    // The two special items stand before the desktop's own folders, which follow in name order.
    // note.txt is missing because the tree lists folders only.
    EXPECT_EQ(Labels(root), (std::vector<std::string> {"Documents", "Computer", "Alpha", "Beta"}));
    ASSERT_TRUE(tree->ComputerItem());
    EXPECT_EQ(tree->DocumentsItem(), Child(root, "Documents"));
    EXPECT_EQ(tree->ComputerItem()->childCount(), 0) << "listed on first expansion";
    tree->ComputerItem()->setExpanded(true);
    EXPECT_EQ(Labels(tree->ComputerItem()), (std::vector<std::string> {"card", "File System"}));
    DriveTreeItem* card = Child(tree->ComputerItem(), "card");
    ASSERT_TRUE(card);
    EXPECT_EQ(tree->GetTreeItemPath(card), home + "card");
    EXPECT_TRUE(tree->IsDriveItem(card));
    EXPECT_FALSE(tree->IsDriveItem(tree->ComputerItem()));

    // A folder holding only a hidden folder still shows a button; one with none does not.
    DriveTreeItem* alpha = Child(root, "Alpha");
    EXPECT_EQ(alpha->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    DriveTreeItem* beta = Child(root, "Beta");
    beta->setExpanded(true);
    EXPECT_EQ(Child(beta, "Inner")->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    // Every item's path finds it again: file-system paths in the drive branch, label paths elsewhere.
    card->setExpanded(true);
    EXPECT_EQ(tree->GetItemFullPath(tree->ComputerItem()), "Desktop/Computer");
    EXPECT_EQ(tree->GetItemFullPath(alpha), "Desktop/Alpha");
    EXPECT_EQ(tree->GetItemFullPath(root), "Desktop");
    // The iterator sees just the items made so far, which is why Beta and the card were opened
    // first.
    for (QTreeWidgetItemIterator it(tree.get()); *it; ++it) {
        auto* item = static_cast<DriveTreeItem*>(*it);
        if (item->parent() == tree->ComputerItem() && tree->GetTreeItemPath(item) == "/")
            continue; // the whole disk is more than this test needs
        std::string path = tree->GetItemFullPath(item);
        EXPECT_EQ(tree->FindItemByPath(path), item) << path;
    }
    EXPECT_EQ(tree->FindItemByPath("Desktop/cOMPUTER"), tree->ComputerItem()) << "labels ignore case";
    EXPECT_EQ(tree->FindItemByPath(home + "card/DCIM"), Child(card, "DCIM"));
    EXPECT_FALSE(tree->FindItemByPath(home + "card/missing"));
    EXPECT_TRUE(tree->FolderExists("Desktop/Computer")) << "the computer has no folder, yet it exists";
    EXPECT_FALSE(tree->FolderExists(home + "gone"));
}

TEST_F(DriveViewTest, SelectFolderSelectsAndReportsWithForce)
{
    // A null path and a missing folder both fall back to SAMPLES below the program's folder, so it
    // has to exist before the tree is asked.
    const std::string samples = platform::ProgramFolder() + "SAMPLES";
    ::mkdir(samples.c_str(), 0755); // as the program's installation holds it
    Show();
    struct Case {
        const char* path;
        std::string reported;
        std::string selected; // label or path of the item selected afterwards; empty: none checked
    } cases[] = {
        {nullptr, samples, samples},
        {"/no/such/folder", samples, samples},
        {"dESKTOP", desktop, "Desktop"},
        {"Desktop/Computer", "", "Desktop"},
    };
    const std::string beta = desktop + "/Beta";
    // The cases share one tree, so each starts from the selection left by the one before.
    for (const Case& c : cases) {
        tree->SelectFolder(c.path);
        auto got = Reports(true);
        if (c.reported.empty()) {
            EXPECT_TRUE(got.empty() || got.back().second) << (c.path ? c.path : "null");
        } else {
            ASSERT_EQ(got.size(), 1u) << (c.path ? c.path : "null");
            EXPECT_EQ(got[0], (std::pair<std::string, bool> {c.reported, true})) << (c.path ? c.path : "null");
        }
        if (!c.selected.empty()) {
            ASSERT_TRUE(tree->SelectedItem());
            EXPECT_EQ(tree->GetItemFullPath(tree->SelectedItem()), c.selected);
        }
    }
    tree->SelectFolder(beta.c_str());
    auto got = Reports(true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::pair<std::string, bool> {beta, true}));
    EXPECT_EQ(tree->GetTreeItemPath(tree->SelectedItem()), beta);
    // The choice has to reach the settings as well as the frame.
    EXPECT_EQ(std::string(shell.settings.GetLastFolder().CStr()), beta);
}

TEST_F(DriveViewTest, KeysReportTheFolderTheSelectionRestsOnAClickReportsAtRelease)
{
    Show();
    tree->SelectFolder("Desktop");
    // Throws away what selecting the desktop reported, so that the checks below see the keys'
    // reports alone.
    Reports();
    tree->setFocus();
    // From the desktop three steps lead past Documents and the computer to Alpha. Each step leaves
    // the settle timer running, so the folders passed on the way are not reported.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(tree.get(), Qt::Key_Down);
        EXPECT_TRUE(tree->IsTimerRunning(GQXDriveView::kTimerSettle));
    }
    EXPECT_TRUE(Reports().empty()) << "nothing before the selection rests";
    EXPECT_EQ(tree->GetItemFullPath(tree->SelectedItem()), "Desktop/Alpha");
    // Does the timer's work at once, so that the result does not depend on how fast the machine
    // is. The report is then queued and comes out through Reports, unforced.
    tree->FireTimer(GQXDriveView::kTimerSettle);
    auto got = Reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::pair<std::string, bool> {desktop + "/Alpha", false}));

    DriveTreeItem* beta = Child(tree->RootItem(), "Beta");
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, LabelPoint(beta));
    EXPECT_FALSE(tree->IsTimerRunning(GQXDriveView::kTimerSettle)) << "a press does not wait";
    EXPECT_TRUE(Reports().empty());
    // The release is what reports: the press alone has queued nothing, although it started no wait
    // either.
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, LabelPoint(beta));
    got = Reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::pair<std::string, bool> {desktop + "/Beta", false}));

    // A click on the computer (no folder of its own) changes nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(tree->ComputerItem()));
    EXPECT_EQ(tree->SelectedItem(), beta);
    EXPECT_TRUE(Reports().empty());
}

// A card taken out while the tree lists it: choosing it, by keys or by a
// click, asks 688 with Retry and Cancel until the card is back (Retry) or the
// user gives up (Cancel: the keys' selection goes up to the computer, a
// click changes nothing).
TEST_F(DriveViewTest, ADriveNotReadyAsksToRetryUntilItIsBackOrCancelled)
{
    const std::string card = home + "card";
    struct Case {
        const char* what;
        bool click;
        int backAtBox;   // the card is back while this box (1, 2, ...) is up; 0: never
        int boxes;       // 688 boxes shown
        // The values serve as indexes into the array selected further down, so both have to keep
        // the same order.
        enum { Card, Computer, Desktop } selected; // afterwards
        bool reported;   // the card reached the frame
    } cases[] = {
        {"keys, back at the first Retry", false, 1, 1, Case::Card, true},
        {"keys, back at the second Retry", false, 2, 2, Case::Card, true},
        {"keys, Cancel", false, 0, 1, Case::Computer, false},
        {"click, back at the first Retry", true, 1, 1, Case::Card, true},
        {"click, Cancel", true, 0, 1, Case::Desktop, false},
    };
    for (const Case& c : cases) {
        // The case before may have ended with the card still out, so the table is put back before
        // a new tree lists the drives.
        Mounts({{card, "vfat"}});
        Show();
        tree->ComputerItem()->setExpanded(true);
        DriveTreeItem* item = Child(tree->ComputerItem(), "card");
        ASSERT_TRUE(item) << c.what;
        tree->SelectFolder("Desktop");
        Reports();
        // The card may go only after the tree has listed it; otherwise there would be no item left
        // to choose.
        Mounts({}); // taken out
        messages.shown.clear();
        int box = 0;
        // Called as a box comes up, this gives the answer to that same box. With backAtBox 2 the
        // first box gets Retry while the card is still out; the second mounts it, gets Retry too,
        // and the asking ends after two boxes. With 0 the first box gets Cancel.
        messages.onShow = [&](const platform::MessageRequest&) {
            if (++box == c.backAtBox)
                Mounts({{card, "vfat"}});
            messages.Answer(box <= c.backAtBox ? platform::MessageAnswer::Retry : platform::MessageAnswer::Cancel);
        };
        if (c.click) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(item));
        } else {
            tree->setFocus();
            // Setting the current item plays the part of an arrow key: it starts the settle timer,
            // and the drive is tried when that timer fires.
            tree->setCurrentItem(item);
            ASSERT_TRUE(tree->IsTimerRunning(GQXDriveView::kTimerSettle)) << c.what;
            tree->FireTimer(GQXDriveView::kTimerSettle);
        }
        // The callback refers to box and c, which end with this round.
        messages.onShow = nullptr;
        ASSERT_EQ(messages.shown.size(), std::size_t(c.boxes)) << c.what;
        for (const platform::MessageRequest& shown : messages.shown) {
            EXPECT_EQ(shown.id, 688u) << c.what;
            EXPECT_EQ(shown.args, std::vector<std::string> {card}) << c.what;
            EXPECT_EQ(shown.buttons, platform::MessageButtons::RetryCancel) << c.what;
        }
        QTreeWidgetItem* selected[] = {item, tree->ComputerItem(), tree->RootItem()};
        EXPECT_EQ(tree->SelectedItem(), selected[c.selected]) << c.what;
        bool reported = false;
        // Reports for other folders may come along, so it only matters whether the card is among
        // them.
        for (const auto& report : Reports())
            reported = reported || report.first == card;
        EXPECT_EQ(reported, c.reported) << c.what;
        if (!c.click && !c.reported) {
            // The computer holds no folder: once settled, the selection goes on up to the desktop.
            tree->FireTimer(GQXDriveView::kTimerSettle);
            EXPECT_EQ(tree->SelectedItem(), tree->RootItem()) << c.what;
        }
        // Show builds the new tree before the pointer lets go of the old one, so without this two
        // trees would share the document for a moment.
        tree.reset();
    }
}

namespace {

// A tree whose own drags are recorded and then cancelled, so nothing moves.
class RecordingDragTree : public GQXDriveView {
public:
    using GQXDriveView::GQXDriveView;
    std::vector<std::vector<std::string>> dragged;
    // Owns data and deletes it, so the paths are read first. IgnoreAction is what a cancelled drag
    // returns.
    Qt::DropAction RunDrag(QMimeData* data) override
    {
        dragged.push_back(platform::DroppedPaths(data));
        delete data;
        return Qt::IgnoreAction;
    }
};

} // namespace

// A system folder is dragged only with Ctrl held (a copy then); without it
// the tree says 41486 and no drag starts. Other folders drag either way.
TEST_F(DriveViewTest, ASystemFolderIsDraggedOnlyWithCtrl)
{
    // Show would make a plain tree, so its steps are repeated here. tree owns the object, and
    // recording is a second pointer to it that gives access to the list of drags.
    auto* recording = new RecordingDragTree(&document);
    tree.reset(recording);
    tree->resize(400, 600);
    tree->show();
    QApplication::processEvents();
    tree->ComputerItem()->setExpanded(true);
    DriveTreeItem* disk = Child(tree->ComputerItem(), "File System");
    ASSERT_TRUE(disk);
    // Opens the machine's real root folder, so that /usr and /etc get items that can be dragged.
    disk->setExpanded(true);
    struct Case {
        std::string item; // its path or label path
        std::string folder;
        Qt::KeyboardModifiers keys;
        bool refused;
    } cases[] = {
        {"/usr", "/usr", Qt::NoModifier, true},
        {"/etc", "/etc", Qt::NoModifier, true},
        {"/usr", "/usr", Qt::ControlModifier, false},
        {"Desktop/Beta", desktop + "/Beta", Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        DriveTreeItem* item = tree->FindItemByPath(c.item);
        ASSERT_TRUE(item) << c.folder;
        // The root holds many folders, so the item may lie outside the window. This has to come
        // before LabelPoint, whose result changes with the scrolling.
        tree->scrollToItem(item);
        messages.shown.clear();
        recording->dragged.clear();
        QPoint start = LabelPoint(item);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, c.keys, start);
        // Built by hand so that the move carries the held left button together with the case's
        // keys.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 8), tree->viewport()->mapToGlobal(start + QPoint(0, 8)),
                         Qt::NoButton, Qt::LeftButton, c.keys);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, c.keys, start + QPoint(0, 8));
        QApplication::processEvents();
        if (c.refused) {
            ASSERT_EQ(messages.shown.size(), 1u) << c.folder;
            EXPECT_EQ(messages.shown[0].id, 41486u) << c.folder;
            EXPECT_TRUE(recording->dragged.empty()) << c.folder;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.folder;
            EXPECT_EQ(recording->dragged, std::vector<std::vector<std::string>> {{c.folder}}) << c.folder;
        }
        // These items stand for folders that really exist on the machine, so whichever way the
        // case went, the folder must still be there.
        EXPECT_TRUE(Exists(c.folder)) << c.folder;
    }
}

TEST_F(DriveViewTest, LabelEditTrimsLeadingBlanksAndRefusesEmptyAndDeviceNames)
{
    Show();
    DriveTreeItem* beta = Child(tree->RootItem(), "Beta");
    tree->editItem(beta);
    Type("   Gamma");
    EXPECT_EQ(beta->text(0).toStdString(), "Gamma");
    EXPECT_TRUE(Exists(desktop + "/Gamma"));
    EXPECT_FALSE(Exists(desktop + "/Beta"));
    // The item survives the rename, and its path has to follow; with the old one it would point at
    // a folder that is gone.
    EXPECT_EQ(tree->GetTreeItemPath(beta), desktop + "/Gamma");
    EXPECT_TRUE(tree->IsWatchSuppressed()) << "its own rename is no outside change";

    struct Refused {
        QString text;
        std::size_t messages; // 84 for an empty name, nothing else
    } refused[] = {{"   ", 1}, {"con", 0}, {"LPT1.txt", 0}};
    // Three blanks are trimmed to nothing, and con and LPT1.txt are Windows device names, tried in
    // lower case and with an extension. Every refusal has to leave both the label and the folder
    // as Gamma.
    for (const Refused& r : refused) {
        messages.shown.clear();
        tree->editItem(beta);
        Type(r.text);
        EXPECT_EQ(beta->text(0).toStdString(), "Gamma") << r.text.toStdString();
        EXPECT_TRUE(Exists(desktop + "/Gamma")) << "the folder keeps its name on disk";
        // For the blank text the path is that of the desktop itself, which does exist, so the
        // second half of the condition takes that case out.
        EXPECT_FALSE(Exists(desktop + "/" + r.text.trimmed().toStdString()) && !r.text.trimmed().isEmpty());
        ASSERT_EQ(messages.shown.size(), r.messages) << r.text.toStdString();
        if (r.messages) {
            EXPECT_EQ(messages.shown[0].id, 84u);
        }
        // The editor is opened again through the event queue, so events run before it is looked
        // for. Escape then closes it, and the next round begins without one.
        QApplication::processEvents();
        ASSERT_TRUE(Editor()) << "the editor opens again for a correction";
        QTest::keyClick(Editor(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    // Special items keep their names.
    tree->editItem(tree->DocumentsItem());
    QApplication::processEvents();
    EXPECT_FALSE(Editor());
}

TEST_F(DriveViewTest, RefreshSubtreeKeepsExpandedItemsAndTheSelection)
{
    Show();
    DriveTreeItem* beta = Child(tree->RootItem(), "Beta");
    beta->setExpanded(true);
    tree->SelectFolder((desktop + "/Beta/Inner").c_str());
    Reports();
    ::mkdir((desktop + "/Beta/Added").c_str(), 0755);
    ::mkdir((desktop + "/Delta").c_str(), 0755);
    // The two folders above were made without the tree's knowledge. Refreshing Beta brings in
    // Added, while Delta lies outside that branch and turns up only with the refresh from the
    // root.
    ASSERT_TRUE(tree->RefreshSubtree(beta));
    EXPECT_EQ(Labels(beta), (std::vector<std::string> {"Added", "Inner"}));
    EXPECT_TRUE(beta->isExpanded());
    EXPECT_EQ(tree->GetTreeItemPath(tree->SelectedItem()), desktop + "/Beta/Inner");

    // The whole tree, from the root: the expanded branches come back open.
    ASSERT_TRUE(tree->RefreshSubtree(tree->RootItem()));
    EXPECT_EQ(Labels(tree->RootItem()), (std::vector<std::string> {"Documents", "Computer", "Alpha", "Beta", "Delta"}));
    // Refreshing from the root may have made the items below it anew, so Inner is looked up by its
    // path and not through beta.
    EXPECT_TRUE(tree->FindItemByPath(desktop + "/Beta/Inner"));
    EXPECT_EQ(tree->GetTreeItemPath(tree->SelectedItem()), desktop + "/Beta/Inner");
}

TEST_F(DriveViewTest, DeleteAndRenameApplyOnlyWhereTheirRulesAllow)
{
    ::mkdir((home + "cd").c_str(), 0755);
    ::mkdir((home + "cd/Photos").c_str(), 0755);
    ::mkdir((home + "tagged").c_str(), 0755);
    ::mkdir((home + "tagged/Photos").c_str(), 0755);
    // An empty file of this name at the top of the drive is enough to mark it. The mark affects
    // renaming only: Photos there can still be deleted.
    zvtest::WriteFile(home + "tagged/cl30clik.tag", "");
    ::mkdir((desktop + "/recycled").c_str(), 0755);
    ::mkdir((desktop + "/Locked").c_str(), 0555);
    // iso9660 is the file system of data discs, so Photos on cd can be neither deleted nor
    // renamed, whatever its permissions are.
    Mounts({{home + "card", "vfat"}, {home + "cd", "iso9660"}, {home + "tagged", "vfat"}});
    Show();
    tree->ComputerItem()->setExpanded(true);
    // Makes Inner the shown folder, on which the last two rows depend: its parent Beta can be
    // deleted but not renamed, while Inner allows both.
    tree->SelectFolder((desktop + "/Beta/Inner").c_str());
    Reports();
    DriveTreeItem* root = tree->RootItem();
    // Opens the drive as well, because its folders are listed on first expansion and Child would
    // not find Photos before that. The mount has to be one of those written above.
    auto drive = [&](const std::string& mount) {
        DriveTreeItem* item = tree->FindItemByPath(home + mount);
        item->setExpanded(true);
        return item;
    };
    struct Case {
        const char* what;
        DriveTreeItem* item;
        bool remove, rename;
    } cases[] = {
        {"a folder", Child(root, "Alpha"), true, true},
        {"the root", root, false, false},
        {"the computer", tree->ComputerItem(), false, false},
        {"a drive", drive("card"), false, false},
        {"recycled in any case", Child(root, "recycled"), false, false},
        {"read-only", Child(root, "Locked"), false, true},
        {"on a disc", Child(drive("cd"), "Photos"), false, false},
        {"on a tagged drive", Child(drive("tagged"), "Photos"), true, false},
        {"the shown folder's parent", tree->FindItemByPath(desktop + "/Beta"), true, false},
        {"the shown folder", tree->SelectedItem(), true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.item) << c.what;
        // The two rules look at the context item and not at the selection, so it is set for every
        // row.
        tree->SetContextItem(c.item);
        EXPECT_EQ(tree->CanDelete(), c.remove) << c.what;
        EXPECT_EQ(tree->CanRename(), c.rename) << c.what;
    }
    // The menu greys what does not apply, so it cannot be chosen.
    menus.Choose(GQXDriveView::kCmdDelete);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, LabelPoint(Child(root, "Locked")));
    ASSERT_EQ(menus.shown, std::vector<unsigned> {611});
    // Delete alone is greyed, which agrees with the read-only row above: such a folder may still
    // be renamed.
    EXPECT_EQ(menus.disabled[0], (std::vector<unsigned> {GQXDriveView::kCmdDelete}));
    EXPECT_TRUE(Exists(desktop + "/Locked"));
    ::chmod((desktop + "/Locked").c_str(), 0755);
}

TEST_F(DriveViewTest, NewFolderTwiceNamesTheSecondWithOneAndOpensEachForEditing)
{
    Show();
    DriveTreeItem* beta = Child(tree->RootItem(), "Beta");
    for (const char* expected : {"New Folder", "New Folder(1)"}) {
        menus.Choose(GQXDriveView::kCmdNewFolder);
        // The menu opens and runs the command during this click, so the choice had to be scripted
        // beforehand.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, LabelPoint(beta));
        QApplication::processEvents();
        EXPECT_TRUE(Exists(desktop + "/Beta/" + expected)) << expected;
        DriveTreeItem* made = Child(beta, expected);
        ASSERT_TRUE(made) << expected;
        ASSERT_TRUE(Editor()) << expected;
        EXPECT_EQ(Editor()->text().toStdString(), expected);
        // Escape keeps the proposed name, so in the second round New Folder is taken and the next
        // one becomes New Folder(1).
        QTest::keyClick(Editor(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_EQ(Labels(beta), (std::vector<std::string> {"Inner", "New Folder", "New Folder(1)"}));
    EXPECT_TRUE(tree->IsWatchSuppressed());
    // Making the folders began a quiet time in which the tree disregards changes; firing this
    // timer ends it, and outside changes count again.
    tree->FireTimer(GQXDriveView::kTimerSuppress);
    EXPECT_FALSE(tree->IsWatchSuppressed());

    // On the desktop itself, sorted in among its folders after the special items.
    menus.Choose(GQXDriveView::kCmdNewFolder);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, LabelPoint(tree->RootItem()));
    QApplication::processEvents();
    EXPECT_EQ(Labels(tree->RootItem()),
              (std::vector<std::string> {"Documents", "Computer", "Alpha", "Beta", "New Folder"}));
}

TEST_F(DriveViewTest, DeletingTheShownFolderSelectsItsParentAndTrashesIt)
{
    Show();
    const std::string inner = desktop + "/Beta/Inner";
    tree->SelectFolder(inner.c_str());
    Reports();
    // Valid only up to the click, which deletes the folder and takes its item out of the tree.
    DriveTreeItem* item = tree->SelectedItem();
    menus.Choose(GQXDriveView::kCmdDelete);
    // The menu choice and this answer both have to be waiting before the click, which runs the
    // whole deletion.
    messages.Answer(platform::MessageAnswer::Yes); // the Trash question
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, LabelPoint(item));
    EXPECT_FALSE(Exists(inner));
    // The folder is moved, not erased: it keeps its name below files in the trash that belongs to
    // its path.
    EXPECT_TRUE(Exists(platform::TrashFolderFor(inner) + "files/Inner"));
    ASSERT_TRUE(tree->SelectedItem());
    EXPECT_EQ(tree->GetTreeItemPath(tree->SelectedItem()), desktop + "/Beta");
    // The context item was the deleted one, so the tree has to let go of it; a pointer kept here
    // would lead to an item that no longer exists.
    EXPECT_FALSE(tree->ContextItem());
    EXPECT_TRUE(Child(tree->SelectedItem(), "Inner") == nullptr);
}

TEST_F(DriveViewTest, FilesWrittenByAnotherProgramGiveOneRescan)
{
    browsetest::RegisterPictureTypes();
    const std::string shown = desktop + "/Beta";
    browsetest::WriteJpeg(shown + "/a.jpg", 16, 12);
    DiskSheet sheet;
    sheet.Open(shown.c_str(), false);
    ASSERT_EQ(sheet.ItemCount(), 1);
    // The tree reaches the sheet through the shell, so this is set before the tree is shown and
    // selects its folder.
    shell.disk = &sheet;
    Show();
    tree->SelectFolder(shown.c_str());
    Reports();
    ASSERT_TRUE(tree->IsWatching());

    // Another process makes the copies, and system waits for it, so all 20 files exist before this
    // program handles a single change. Together with a.jpg the folder then holds 21.
    ASSERT_EQ(std::system(("cd '" + shown + "' && for i in $(seq 1 20); do cp a.jpg n$i.jpg; done").c_str()), 0);
    // The copies are all made: their changes wait in the queue.
    ASSERT_TRUE(EventsUntil([&] { return tree->IsTimerRunning(GQXDriveView::kTimerFiles); }));
    EXPECT_EQ(sheet.ItemCount(), 1) << "nothing before the timer";
    QApplication::processEvents();
    EXPECT_FALSE(tree->IsTimerRunning(GQXDriveView::kTimerFolders)) << "file changes take precedence";
    tree->FireTimer(GQXDriveView::kTimerFiles);
    EXPECT_EQ(sheet.ItemCount(), 21) << "one rescan for the burst";
    // A condition that stays false turns the helper into a wait of 0.3 s during which events are
    // still handled.
    EventsUntil([] { return false; }, 0.3);
    // Changes of the burst that a loaded machine delivers after the rescan may start the
    // timer once more; that rescan finds nothing new.
    if (tree->IsTimerRunning(GQXDriveView::kTimerFiles))
        tree->FireTimer(GQXDriveView::kTimerFiles);
    EXPECT_EQ(sheet.ItemCount(), 21);
}

TEST_F(DriveViewTest, TheShownFolderDeletedOutsideMovesTheSelectionToItsNearestAncestor)
{
    ::mkdir((desktop + "/Beta/Inner/Deep").c_str(), 0755);
    Show();
    const std::string deep = desktop + "/Beta/Inner/Deep";
    tree->SelectFolder(deep.c_str());
    // Ends the wait that selecting the folder may have begun, so that the later move of the
    // selection comes from the folder watch alone.
    tree->FireTimer(GQXDriveView::kTimerSettle);
    Reports();
    ASSERT_TRUE(tree->IsWatching());
    // Removing Inner takes Deep with it. Two levels vanish at once, so the selection has to climb
    // past Inner to Beta.
    ASSERT_EQ(std::system(("rm -r '" + desktop + "/Beta/Inner'").c_str()), 0);
    ASSERT_TRUE(EventsUntil([&] { return tree->IsTimerRunning(GQXDriveView::kTimerFolders); }));
    tree->FireTimer(GQXDriveView::kTimerFolders);
    ASSERT_TRUE(tree->SelectedItem());
    EXPECT_EQ(tree->GetTreeItemPath(tree->SelectedItem()), desktop + "/Beta");
    EXPECT_EQ(Labels(tree->SelectedItem()), std::vector<std::string> {}) << "the branch is read again";
}

TEST_F(DriveViewTest, TheTreesOwnNewFolderIsNoOutsideChange)
{
    browsetest::RegisterPictureTypes();
    const std::string shown = desktop + "/Beta";
    DiskSheet sheet;
    sheet.Open(shown.c_str(), false);
    shell.disk = &sheet;
    Show();
    tree->SelectFolder(shown.c_str());
    Reports();
    menus.Choose(GQXDriveView::kCmdNewFolder);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, LabelPoint(tree->SelectedItem()));
    // This picture does not come from the tree, yet it arrives within the quiet time that the new
    // folder began, so it must not cause a rescan either.
    browsetest::WriteJpeg(shown + "/b.jpg", 16, 12);
    // A folder and a file were both added, and which notice arrives first is not fixed, so either
    // timer will do.
    ASSERT_TRUE(EventsUntil([&] {
        return tree->IsTimerRunning(GQXDriveView::kTimerFiles) || tree->IsTimerRunning(GQXDriveView::kTimerFolders);
    }));
    ASSERT_TRUE(Editor());
    // Both timers are fired although perhaps just one was running, because during the quiet time
    // neither may touch the sheet or the tree.
    tree->FireTimer(GQXDriveView::kTimerFiles);
    tree->FireTimer(GQXDriveView::kTimerFolders);
    EXPECT_EQ(sheet.ItemCount(), 0) << "no rescan within 3 s of its own change";
    EXPECT_TRUE(Editor()) << "no rebuild either: the new folder is still being named";
    EXPECT_TRUE(tree->IsTimerRunning(GQXDriveView::kTimerSuppress));
}

namespace {

// Drags data over the tree to at with modifiers and drops it there when asked;
// the effect the tree showed (IgnoreAction: none).
Qt::DropAction DragOver(GQXDriveView& tree, const QMimeData* data, const QPoint& at, Qt::KeyboardModifiers modifiers,
                        bool drop)
{
    // The source allows all three actions, so the effect that comes back is the tree's own choice
    // and not a limit set by the drag.
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, allowed, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(at, allowed, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(tree.viewport(), &move);
    // A refused move can still name an action, so acceptance is looked at first and a refusal is
    // turned into IgnoreAction.
    Qt::DropAction effect = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    // The drop is sent even when the tree refused the move. Its action is then IgnoreAction, which
    // lets a test check that dropping there beeps.
    if (drop) {
        QDropEvent event(at, allowed, data, Qt::LeftButton, modifiers);
        event.setDropAction(effect);
        QApplication::sendEvent(tree.viewport(), &event);
    }
    return effect;
}

// A tree whose own drags are dropped at once where the test says.
class DraggingTree : public GQXDriveView {
public:
    using GQXDriveView::GQXDriveView;
    // A point in the viewport, to be set before the drag begins, as RunDrag is told nothing about
    // where to drop.
    QPoint target;
    // Runs while the tree is still handling its own mouse move. It plays a whole drag back onto
    // the same tree, deletes the data it owns and returns the effect, as a real drag loop would.
    Qt::DropAction RunDrag(QMimeData* data) override
    {
        Qt::DropAction effect = DragOver(*this, data, target, Qt::NoModifier, true);
        delete data;
        return effect;
    }
};

} // namespace

TEST_F(DriveViewTest, DropsMoveOnTheSameFileSystemCopyAcrossAndRefuseWhatCannotTakeThem)
{
    zvtest::RecordingSound sound;
    char other[] = "/dev/shm/zvtree-XXXXXX"; // another file system than the home's
    // mkdtemp replaces the six X characters in place, which is why the name is kept in a writable
    // array.
    ASSERT_TRUE(::mkdtemp(other));
    ::mkdir((desktop + "/Gone").c_str(), 0755);
    Show();
    tree->ComputerItem()->setExpanded(true);
    DriveTreeItem* root = tree->RootItem();
    DriveTreeItem* beta = Child(root, "Beta");
    // The item is fetched while its folder exists, and the folder is removed right afterwards, so
    // the tree goes on showing an item with nothing behind it.
    DriveTreeItem* gone = Child(root, "Gone");
    DriveTreeItem* card = Child(tree->ComputerItem(), "card");
    ::rmdir((desktop + "/Gone").c_str());
    const std::string here = home + "here.jpg", there = std::string(other) + "/there.jpg";
    struct Case {
        const char* what;
        std::string file;
        QTreeWidgetItem* target;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction effect;
    } cases[] = {
        {"same file system", here, beta, Qt::NoModifier, Qt::MoveAction},
        {"another file system", there, beta, Qt::NoModifier, Qt::CopyAction},
        {"Ctrl copies", here, beta, Qt::ControlModifier, Qt::CopyAction},
        {"Shift moves across", there, beta, Qt::ShiftModifier, Qt::MoveAction},
        {"a drive", here, card, Qt::NoModifier, Qt::MoveAction},
        {"the computer", here, tree->ComputerItem(), Qt::NoModifier, Qt::IgnoreAction},
        {"a folder gone", here, gone, Qt::NoModifier, Qt::IgnoreAction},
        {"empty space", here, nullptr, Qt::NoModifier, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        // Written anew for every case, since a move takes the file away and the end of each round
        // deletes what is left.
        zvtest::WriteFile(c.file, "picture");
        std::unique_ptr<QMimeData> data(platform::MakeFileDragData({c.file}));
        // A null target stands for empty space: y = 590 lies near the bottom of the 600-pixel
        // tree, below its few items.
        QPoint at = c.target ? LabelPoint(c.target) : QPoint(5, 590);
        int beeps = sound.beeps;
        Qt::DropAction effect = DragOver(*tree, data.get(), at, c.modifiers, true);
        EXPECT_EQ(effect, c.effect) << c.what;
        // Where an accepted drop has to put the file: the target's folder and the last part of the
        // file's path. The refused cases do not use it.
        std::string landed = tree->GetTreeItemPath(static_cast<DriveTreeItem*>(c.target)) + "/" +
                             platform::LastPathPart(c.file);
        if (c.effect == Qt::IgnoreAction) {
            EXPECT_EQ(sound.beeps, beeps + 1) << c.what << ": a drop there beeps";
            EXPECT_TRUE(Exists(c.file)) << c.what;
        } else {
            EXPECT_TRUE(Exists(landed)) << c.what;
            // A copy leaves the source in place and a move takes it away, so this tells which of
            // the two was really carried out, whatever effect was shown.
            EXPECT_EQ(Exists(c.file), c.effect == Qt::CopyAction) << c.what;
            ::unlink(landed.c_str());
        }
        ::unlink(c.file.c_str());
    }
    // A drive that went away takes nothing.
    Mounts({});
    std::unique_ptr<QMimeData> data(platform::MakeFileDragData({here}));
    zvtest::WriteFile(here, "picture");
    // Only hovers and does not drop. The card's item is still in the tree, but its mount has left
    // the table, and that has to be enough for a refusal.
    EXPECT_EQ(DragOver(*tree, data.get(), LabelPoint(card), Qt::NoModifier, false), Qt::IgnoreAction);
    ::rmdir(other);
}

TEST_F(DriveViewTest, AFolderDraggedOntoItselfOrInsideItselfBeepsOntoItsParentSays87)
{
    zvtest::RecordingSound sound;
    ::mkdir((desktop + "/Beta/Inner/Deep").c_str(), 0755);
    // Built by hand for the same reason as the recording tree: tree owns the object, and dragging
    // gives access to its drop target.
    auto* dragging = new DraggingTree(&document);
    tree.reset(dragging);
    tree->resize(400, 600);
    tree->show();
    QApplication::processEvents();
    DriveTreeItem* beta = Child(tree->RootItem(), "Beta");
    beta->setExpanded(true);
    DriveTreeItem* inner = Child(beta, "Inner");
    inner->setExpanded(true);
    struct Case {
        const char* what;
        std::string target; // label path
        bool refused;
        std::size_t messages; // 87 when the target is the parent (or the folder shown)
    } cases[] = {
        {"onto itself", "Desktop/Beta/Inner", true, 1},
        {"inside itself", "Desktop/Beta/Inner/Deep", true, 0},
        {"onto its parent", "Desktop/Beta", true, 1},
        {"onto another folder", "Desktop/Alpha", false, 0},
    };
    // The last case really moves Inner to Alpha, so it has to stay last; the ones before it need
    // Inner below Beta.
    for (const Case& c : cases) {
        // The items are looked up and opened again in every round, because a drop may have caused
        // a branch to be read anew.
        DriveTreeItem* parent = Child(tree->RootItem(), "Beta");
        parent->setExpanded(true);
        DriveTreeItem* from = Child(parent, "Inner");
        ASSERT_TRUE(from) << c.what;
        from->setExpanded(true);
        DriveTreeItem* to = c.target == "Desktop/Beta/Inner/Deep" ? Child(from, "Deep") : tree->FindItemByPath(c.target);
        ASSERT_TRUE(to) << c.what;
        // Taken after the branches are open, since opening one shifts the rows below it.
        dragging->target = LabelPoint(to);
        messages.shown.clear();
        int beeps = sound.beeps;
        QPoint start = LabelPoint(from);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 8), tree->viewport()->mapToGlobal(start + QPoint(0, 8)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, start + QPoint(0, 8));
        QApplication::processEvents();
        EXPECT_EQ(sound.beeps, beeps + (c.refused ? 1 : 0)) << c.what;
        ASSERT_EQ(messages.shown.size(), c.messages) << c.what;
        if (c.messages) {
            EXPECT_EQ(messages.shown[0].id, 87u) << c.what;
        }
        // refused also serves as the expected answer: a refused drop leaves Inner in Beta, and the
        // one that is taken removes it from there.
        EXPECT_EQ(Exists(desktop + "/Beta/Inner"), c.refused) << c.what;
    }
    // The folder has to arrive with what it holds, so the deepest level is the one looked for.
    EXPECT_TRUE(Exists(desktop + "/Alpha/Inner/Deep"));
    DriveTreeItem* alpha = Child(tree->RootItem(), "Alpha");
    alpha->setExpanded(true);
    EXPECT_TRUE(Child(alpha, "Inner")) << "both branches are read again";
    EXPECT_FALSE(Child(Child(tree->RootItem(), "Beta"), "Inner"));
}

TEST_F(DriveViewTest, CameraPicturesOfOurOwnDragGetTheNextNamesOthersAreCopiedAsTheyAre)
{
    shell.settings.SetNameSetting(1);
    const std::string target = desktop + "/Beta";
    // The number already in the target sets where the new names begin: the three pictures become
    // 8, 9 and 10, and PIC00002.WAV gets 9 along with PIC00002.JPG. The old file must not be
    // overwritten by any of them.
    zvtest::WriteFile(target + "/PIC00007.JPG", "old");
    std::string staging = platform::CacheFolder() + "staging/";
    platform::MakeFolders(staging);
    Show();
    DriveTreeItem* beta = Child(tree->RootItem(), "Beta");
    // Each file holds its own name as contents, so after the renaming one can still read which
    // source a file came from. It is called twice because the first drop uses the files up.
    auto stage = [&] {
        std::vector<std::string> files;
        for (const char* name : {"PIC00001.JPG", "PIC00002.JPG", "PIC00002.WAV", "PIC00003.JPG"}) {
            zvtest::WriteFile(staging + name, name);
            files.push_back(staging + name);
        }
        return files;
    };
    {
        std::vector<std::string> files = stage();
        std::unique_ptr<QMimeData> data(platform::MakeFileDragData(files, true));
        // Marks data as this program's own drag for as long as own lives. The enclosing block ends
        // it before the second half, and as it is declared after data it also goes first.
        platform::OwnDrag own(data.get());
        EXPECT_EQ(DragOver(*tree, data.get(), LabelPoint(beta), Qt::NoModifier, true), Qt::CopyAction)
            << "camera pictures are copied";
        EXPECT_EQ(zvtest::ReadFile(target + "/PIC00008.JPG"), "PIC00001.JPG");
        EXPECT_EQ(zvtest::ReadFile(target + "/PIC00009.JPG"), "PIC00002.JPG");
        // The sound's extension comes out in lower case although its source is written in
        // capitals, which matters on file systems that tell the two apart.
        EXPECT_EQ(zvtest::ReadFile(target + "/PIC00009.wav"), "PIC00002.WAV") << "the sound follows its picture";
        EXPECT_EQ(zvtest::ReadFile(target + "/PIC00010.JPG"), "PIC00003.JPG");
        for (const std::string& file : files)
            EXPECT_FALSE(Exists(file)) << file << ": written for the drag, gone once copied";
    }
    // The same data from another program: copied as it is, nothing deleted.
    std::vector<std::string> files = stage();
    // Built with the same arguments as before, so the missing OwnDrag is the one difference
    // between the two drops.
    std::unique_ptr<QMimeData> data(platform::MakeFileDragData(files, true));
    EXPECT_EQ(DragOver(*tree, data.get(), LabelPoint(beta), Qt::NoModifier, true), Qt::CopyAction);
    // PIC00001.JPG arrives under its own name: without the mark of an own drag no new number is
    // given.
    EXPECT_EQ(zvtest::ReadFile(target + "/PIC00001.JPG"), "PIC00001.JPG");
    for (const std::string& file : files)
        EXPECT_TRUE(Exists(file)) << file;
}
