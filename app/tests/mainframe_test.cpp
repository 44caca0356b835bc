#include "gqxappframewindow.h"
#include "quelvarapplication.h"
#include "resourcestrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

const platform::StringTable& quelvar_strings();

TEST(QuelvarMainFrame, StartsWithToolBarAndStatusBarAndSavesAScreenshot)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    int argc = 1;
    char name[] = "quelvar";
    char* argv[] = {name, nullptr};
    QuelvarApplication app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<GQXAppFrameWindow*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Quelvar");
    ASSERT_NE(frame->ToolBar(), nullptr);
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_EQ(frame->ToolBar()->actions().size(), 5); // New, Open, Save, separator, About
    QStringList panes;
    for (QLabel* l : frame->statusBar()->findChildren<QLabel*>())
        panes << l->text();
    EXPECT_TRUE(panes.contains("CAP") && panes.contains("NUM") && panes.contains("SCRL")) << panes.join(",").toStdString();

    app.RunIdlePass(); // enables the commands that have handlers
    frame->SetPaneText(0, "Ready");
    QApplication::processEvents();
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    QString path = QString(ZV_SCREENSHOT_DIR) + "/quelvar-mainframe.png";
    QPixmap shot = frame->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(path, "PNG"));
    app.ExitInstance();
}
