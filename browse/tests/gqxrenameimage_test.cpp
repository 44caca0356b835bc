/*
 * Drives the rename dialog over files in the test folder and reads the outcome from the dialog's
 * result, the path it reports, the messages and the disk. Open comes first: it writes the picture,
 * makes the document file and shows a dialog on it. Rename then types a name and clicks OK. The
 * questions are asked during that click, so their answers must be scripted before it.
 */
#include "gqxrenameimage.h"
#include "sheettesting.h"

#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

using browsetest::SheetTest;
using platform::MessageAnswer;

namespace {

struct RenameTest : SheetTest {
    std::unique_ptr<GQXDocumentFile> item;
    std::unique_ptr<GQXRenameImage> dialog;

    void Open(const std::string& name)
    {
        std::string path = Picture(name);
        GQXDiskFile file {GQPathString(path.c_str())};
        item = CreateDocumentFile(&file, FileTypePictureMask, true, true);
        ASSERT_TRUE(item);
        dialog = std::make_unique<GQXRenameImage>(item.get(), nullptr);
        dialog->show();
    }
    // Types name and presses OK; whether the dialog is still open.
    bool Rename(const std::string& name)
    {
        dialog->NameEdit()->setText(QString::fromStdString(name));
        // The widgets are found by object name: OK is "1" and the old name's field is "1838".
        QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
        return dialog->isVisible();
    }
    bool Exists(const std::string& name)
    {
        struct stat st {};
        return stat((folder + name).c_str(), &st) == 0;
    }
};

} // namespace

TEST_F(RenameTest, ShowsTheOldNameAndKeepsTheExtension)
{
    // A name without an extension gets the old one, and upper.JPG is kept as typed because the
    // extension differs in case only. In x%d the percent sign must reach the file name as it is,
    // not as a format.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a.jpg", "new", "new.jpg"},
        {"b.jpg", "upper.JPG", "upper.JPG"},
        {"c.jpeg", "long.jpeg", "long.jpeg"},
        {"d.jpg", "x%d", "x%d.jpg"},
    };
    for (auto [old, typed, result] : cases) {
        Open(old);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("1838")->text().toStdString(), old);
        EXPECT_FALSE(Rename(typed)) << typed;
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(std::string(dialog->GetNewPath().CStr()), folder + result) << typed;
        EXPECT_TRUE(Exists(result)) << result;
        EXPECT_FALSE(Exists(old)) << old;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RenameTest, InvalidNamesAreShownAsTypedAndTheDialogStays)
{
    Open("a.jpg");
    for (std::string bad : {std::string("a\\b"), std::string("a:b"), std::string(".dot"), std::string(65, 'n'),
                            std::string("con"), std::string("%d/x")}) {
        // Cleared for each name, so the count of one below belongs to this attempt alone.
        messages.shown.clear();
        EXPECT_TRUE(Rename(bad)) << bad;
        ASSERT_EQ(messages.shown.size(), 1u) << bad;
        EXPECT_EQ(messages.shown[0].id, 33559u);
        EXPECT_EQ(messages.shown[0].text, bad + "\nThe above filename is invalid.");
        EXPECT_EQ(dialog->NameEdit()->selectedText().toStdString(), bad) << "the name is selected";
    }
    EXPECT_TRUE(Exists("a.jpg"));
}

TEST_F(RenameTest, ExistingTargetsAskBeforeTheyAreReplaced)
{
    // Made 20 x 10 where Open writes 64 x 48, so the two files differ in content and a replacement
    // shows.
    Picture("other.jpg", 20, 10);
    std::string content = zvtest::ReadFile(folder + "other.jpg");
    Open("a.jpg");
    messages.Answer(MessageAnswer::No);
    // The question quotes the name as typed, without an extension, though the clash is with
    // other.jpg.
    EXPECT_TRUE(Rename("other")) << "No keeps the dialog open";
    EXPECT_EQ(messages.shown.back().id, 41448u);
    EXPECT_EQ(messages.shown.back().text, "A file named other already exists.\nAre you sure you want to overwrite it?");
    EXPECT_EQ(zvtest::ReadFile(folder + "other.jpg"), content);
    messages.Answer(MessageAnswer::Yes);
    // Only case separates this name from other.jpg. Reading it back must not give the old bytes.
    EXPECT_FALSE(Rename("OTHER.jpg"));
    EXPECT_FALSE(Exists("a.jpg"));
    EXPECT_NE(zvtest::ReadFile(folder + "OTHER.jpg"), content);

    // OK on the unchanged name asks, and after Yes the file is still there, whole.
    Open("same.jpg");
    std::string same = zvtest::ReadFile(folder + "same.jpg");
    messages.Answer(MessageAnswer::Yes);
    EXPECT_FALSE(Rename("same.jpg"));
    EXPECT_EQ(messages.shown.back().text, "A file named same.jpg already exists.\nAre you sure you want to overwrite it?");
    EXPECT_EQ(zvtest::ReadFile(folder + "same.jpg"), same);
}

TEST_F(RenameTest, ReadOnlyFilesAskFirstAndARefusedRenameReportsNoPath)
{
    Open("locked.jpg");
    // The permission changes after the dialog is open, so it has to be looked up when OK is
    // pressed.
    chmod((folder + "locked.jpg").c_str(), 0444);
    messages.Answer(MessageAnswer::No);
    // No closes the dialog here, unlike the overwrite question; the empty path tells the caller
    // that nothing was renamed.
    EXPECT_FALSE(Rename("free"));
    EXPECT_EQ(messages.shown.back().id, 909u);
    EXPECT_EQ(messages.shown.back().text, "Are you sure you want to rename the read-only file locked.jpg?");
    EXPECT_TRUE(dialog->GetNewPath().IsEmpty());
    EXPECT_TRUE(Exists("locked.jpg"));

    // A folder where the new name would go: the system refuses the move.
    Open("b.jpg");
    ASSERT_EQ(mkdir((folder + "taken.jpg").c_str(), 0700), 0);
    messages.Answer(MessageAnswer::Yes);
    EXPECT_FALSE(Rename("taken"));
    EXPECT_TRUE(Exists("b.jpg"));
    EXPECT_TRUE(dialog->GetNewPath().IsEmpty()) << "the file kept its name";
    EXPECT_EQ(messages.shown.back().id, 0u) << "the system's text of the error";
}
