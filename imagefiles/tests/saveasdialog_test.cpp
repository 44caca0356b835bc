/*
 * Drives GQXSaveAsDialog as a user would and checks the document file that it returns. WithDialog
 * takes two functions: one that acts on the open QFileDialog and one that runs the dialog and
 * gives the result. The tests follow the name box while the type changes, then look at the format
 * and path after Save, or at the null result after a cancel.
 */
#include "dialogtesting.h"

#include "framework/app/gqxdocument.h"
#include "imagefiles/dialogs/gqxsaveasdialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

using dialogtest::DialogTest;

namespace {

// A document of the editor that has never been saved.
struct NewDocument : GQXDocument {
    // The overrides do no work and report success, so OnNewDocument can complete with no file
    // behind the document.
    bool LoadDocument() override { return true; }
    bool InitNewDocument() override { return true; }
    int16_t GetNextUntitledNumber() override { return 1; }
    const std::string& GetTypeName() const override { return type; }
    std::string type = "Picture";
};

void Save(QFileDialog& dialog)
{
    // The button box is found as a child only in Qt's own dialog; a native one has no such
    // widgets. The click takes the same way through the dialog as a user's Save.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
}

GQXDocumentFile* MakeNeverSaved() { return new FakePictureFile(0x1000E, "NEVR"); }

} // namespace

TEST_F(DialogTest, SaveAsKeepsTheExtensionInStepWithTheType)
{
    // Declared outside both functions, because the first one asks it for the current document file
    // while the second is still inside RunWithType.
    GQXSaveAsDialog saveAs;
    const std::string original = folder + "a.tif";
    auto file = WithDialog(
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Picture File");
            EXPECT_EQ(dialog.selectedNameFilter(), "TIFF Images (*.tif)");
            EXPECT_EQ(NameBox(dialog)->text(), "a.tif");
            ASSERT_NE(saveAs.CurrentDocumentFile(), nullptr);
            EXPECT_EQ(saveAs.CurrentDocumentFile()->GetFormatId(), FileTypeTIFF);
            ChooseType(dialog, 0); // JPEG
            EXPECT_EQ(NameBox(dialog)->text(), "a.jpg");
            EXPECT_EQ(saveAs.CurrentDocumentFile()->GetFormatId(), FileTypeJPEG);
            // A type whose document file is of the same code keeps it.
            GQXDocumentFile* kept = saveAs.CurrentDocumentFile();
            ChooseType(dialog, 0);
            EXPECT_EQ(saveAs.CurrentDocumentFile(), kept);
            Screenshot(dialog, "saveasdialog.png");
            Save(dialog);
        },
        [&] { return saveAs.RunWithType(FileTypeTIFF, original, folder); });
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFormatId(), FileTypeJPEG);
    std::string path;
    // The path comes from the name box as the type change left it, not from the original name
    // a.tif.
    ASSERT_EQ(file->GetPath(path), 0);
    EXPECT_EQ(path, folder + "a.jpg");
}

TEST_F(DialogTest, SaveAsNamesAsTheTypeIsChosen)
{
    // An ending that is no known extension stays and the new one is added (my.photo.jpg). A
    // trailing dot is not doubled, a known extension is replaced whatever its case, and an empty
    // name stays empty.
    struct Case {
        std::string typed;
        int type;
        std::string shown;
    } cases[] = {
        {"my.photo", 0, "my.photo.jpg"}, {"scan.", 0, "scan.jpg"}, {"holiday.JPG", 2, "holiday.bmp"},
        {"plain", 4, "plain.nvq"},       {"", 2, ""},
    };
    for (const Case& c : cases) {
        GQXSaveAsDialog saveAs;
        auto file = WithDialog(
            [&](QFileDialog& dialog) {
                NameBox(dialog)->setText(QString::fromStdString(c.typed));
                // The dialog starts at BMP, which is type 2, so choosing 2 at once would change
                // nothing. Going through another type makes the choice below a real change. That
                // detour may rewrite the name box, so the typed text is put back before the choice
                // under test.
                ChooseType(dialog, c.type == 0 ? 1 : 0); // another type first
                NameBox(dialog)->setText(QString::fromStdString(c.typed));
                ChooseType(dialog, c.type);
                EXPECT_EQ(NameBox(dialog)->text().toStdString(), c.shown) << c.typed;
                dialog.reject();
            },
            [&] { return saveAs.RunWithType(FileTypeBMP, "", folder); });
        EXPECT_EQ(file, nullptr); // Cancel: the document file made meanwhile is gone
    }
}

TEST_F(DialogTest, SaveAsForANeverSavedDocumentAndTheTypeNeverOffered)
{
    // Registered so that there is something to leave out: without it the check that no filter
    // contains "Never" would prove nothing.
    RegisterFileType(MakeNeverSaved, GQXSaveAsDialog::kNeverSaved, "Never (*.nvr)", ".nvr", "Never");
    NewDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    ASSERT_FALSE(document.GetTitle().empty());
    GQXSaveAsDialog saveAs;
    auto file = WithDialog(
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.nameFilters().size(), 5);
            EXPECT_FALSE(dialog.nameFilters().join(";").contains("Never"));
            EXPECT_EQ(dialog.selectedNameFilter(), "JPEG Images (*.jpg)");
            EXPECT_EQ(NameBox(dialog)->text().toStdString(), document.GetTitle() + ".jpg");
            // A full path without an extension: the dialog has to add the .jpg of the selected
            // type by itself.
            NameBox(dialog)->setText(QString::fromStdString(folder + "first"));
            Save(dialog);
        },
        [&] { return saveAs.Run(document); });
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFormatId(), FileTypeJPEG);
    std::string path;
    file->GetPath(path);
    EXPECT_EQ(path, folder + "first.jpg");
}
