/*
 * Checks that the about box takes its picture from the current raw resource table and fits its
 * layout to it, and what it does when the picture is missing or cannot be decoded. The current
 * table is shared state: the fixture installs Quelvar's before each test, and two tests replace it
 * with a table of their own before they build the box.
 */
#include "csplash.h"
#include "dialogtestbase.h"

#include "imaging/image/gqxbitmapimage.h"
#include "platform/resourcetables/rawresources.h"
#include "platform/testing/answermodal.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

const platform::RawTable& quelvar_raw();

namespace {

class CSplashTest : public dialogtest::DialogTest {
protected:
    CSplashTest() { platform::SetCurrentRawTable(&quelvar_raw()); }
    // Clearing the table keeps one test's local table from staying current for the next.
    ~CSplashTest() override { platform::SetCurrentRawTable(nullptr); }
};

TEST_F(CSplashTest, PictureSetsTheSize)
{
    CSplash box(QStringLiteral("2.5"));
    // The geometry is noted before OnInitDialog, which resizes the box and moves its controls.
    QSize before = box.size();
    QRect holder = FindControl<QLabel>(&box, CSplash::kPlaceholderId)->geometry();
    QRect okBefore = FindControl<QPushButton>(&box, QDialog::Accepted)->geometry();
    QRect versionBefore = FindControl<QLabel>(&box, CSplash::kVersionId)->geometry();
    ASSERT_TRUE(box.OnInitDialog());
    ASSERT_TRUE(box.Picture());
    EXPECT_EQ(box.PictureRect(), QRect(holder.topLeft(), QSize(400, 300)));
    // The box grows by the picture's size less the placeholder's. Below the picture, the button
    // and the version text keep the vertical gaps they had to the placeholder.
    EXPECT_EQ(box.size(), before + QSize(400, 300) - holder.size());
    QRect ok = FindControl<QPushButton>(&box, QDialog::Accepted)->geometry();
    QRect version = FindControl<QLabel>(&box, CSplash::kVersionId)->geometry();
    EXPECT_EQ(ok.size(), okBefore.size());
    EXPECT_EQ(ok.right(), box.PictureRect().right());
    EXPECT_EQ(ok.top() - box.PictureRect().bottom(), okBefore.top() - holder.bottom());
    EXPECT_EQ(version.left(), holder.left());
    EXPECT_EQ(version.top() - box.PictureRect().bottom(), versionBefore.top() - holder.bottom());
    EXPECT_EQ(FindControl<QLabel>(&box, CSplash::kVersionId)->text(), "Version 2.5");
    box.show();
    EXPECT_FALSE(FindControl<QLabel>(&box, CSplash::kPlaceholderId)->isVisible());
    // The picture is painted where it belongs.
    QImage shot = box.grab().toImage();
    // Halfway across the 400 pixel wide picture and 2 pixels down. Comparing blue with red avoids
    // tying the test to an exact colour.
    QColor sky = shot.pixelColor(box.PictureRect().topLeft() + QPoint(200, 2));
    EXPECT_GT(sky.blue(), sky.red());
    Screenshot(&box, "about.png");
    box.hide();

    zvtest::AnswerNextModal<CSplash>(
        [](CSplash* d) { QTest::mouseClick(FindControl<QPushButton>(d, QDialog::Accepted), Qt::LeftButton); });
    CSplash modal(QStringLiteral("2.5"));
    EXPECT_EQ(modal.DoModal(), QDialog::Accepted);
}

TEST_F(CSplashTest, MissingPictureFailsInitialisation)
{
    const platform::RawTable empty(nullptr, 0);
    platform::SetCurrentRawTable(&empty);
    CSplash box(QStringLiteral("2.5"));
    EXPECT_FALSE(box.OnInitDialog());
    CSplash modal(QStringLiteral("2.5"));
    // -1 differs from both Accepted (1) and Rejected (0), so a caller can tell a failed start from
    // a closed box.
    EXPECT_EQ(modal.DoModal(), -1);
    EXPECT_FALSE(modal.isVisible());
}

TEST_F(CSplashTest, UndecodablePictureKeepsTheTemplate)
{
    static const unsigned char notJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'x', 'x', 0xFF, 0xD9};
    // The entry is listed as "JPG" 1266, so the lookup succeeds and only the decoding fails. That
    // is no initialisation error: the box opens at its template size without a picture.
    const platform::RawResource entries[] = {{"JPG", 1266, notJpeg, sizeof notJpeg}};
    const platform::RawTable table(entries, 1);
    platform::SetCurrentRawTable(&table);
    CSplash box(QStringLiteral("2.5"));
    QSize before = box.size();
    EXPECT_TRUE(box.OnInitDialog());
    EXPECT_FALSE(box.Picture());
    EXPECT_EQ(box.size(), before);
    box.show();
    Screenshot(&box, "about-without-picture.png");
}

} // namespace
