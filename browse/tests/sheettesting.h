#pragma once
// The window tests' fixture: a Qt application, a disk sheet document with
// its grid and table in a window of a chosen size over a folder of pictures,
// idle passes run by hand, and screenshots into the build folder.
#include "browsefixtures.h"
#include "gqxquelvardiskcontactsheet.h"
#include "gqxquelvardiskcontactsheetdocument.h"
#include "gqxquelvardiskcontactsheettable.h"

#include "framework/app/gqmidleeventhandler.h"
#include "framework/tests/displaytesting.h"
#include "platform/docview/application.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/scriptedpopupmenus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace browsetest {

// The program object, so idle passes run through its rhythm: a pass is what
// the program's would be (the views, then the documents).
struct SheetApp : platform::Application {
    using platform::Application::Application;
    std::function<void()> idle;
    bool OnIdle(long count) override
    {
        if (idle)
            idle();
        return platform::Application::OnIdle(count);
    }
};

struct SheetTest : ::testing::Test {
    int argc = 1;
    char name[8] = "browse";
    char* argv[2] = {name, nullptr};
    SheetApp app {argc, argv};
    displaytest::TileMemory tiles;
    QuelvarStrings strings;
    RecordingShell shell;
    zvtest::ScriptedMessages messages;
    zvtest::ScriptedPopupMenus menus;
    std::string folder = zvtest::TestHome() + "pictures/";
    std::unique_ptr<QWidget> host;
    GQXQuelvarDiskContactSheetDocument* document = nullptr;
    GQXQuelvarDiskContactSheet* grid = nullptr;
    GQXQuelvarDiskContactSheetTable* table = nullptr;

    void SetUp() override
    {
        RegisterPictureTypes();
        app.idle = [this] {
            GQMIdleEventHandler::DispatchIdle();
            if (document)
                document->OnIdle();
        };
        QApplication::setFont(QFont("DejaVu Sans", 9), "QMenu");
    }
    void TearDown() override { host.reset(); }

    std::string Picture(const std::string& name, int width = 64, int height = 48)
    {
        return WriteJpeg(folder + name, width, height);
    }
    void Pictures(int count, int width = 64, int height = 48)
    {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%03d.jpg", i);
            Picture(name, width, height);
        }
    }
    // The document with its views in a window whose client area is w x h,
    // in view mode: 2 small thumbnails (setting 1), 4 details (setting 2).
    void Show(int w, int h, int thumbnailSize = 1)
    {
        shell.settings.SetThumbnailSize(thumbnailSize);
        shell.settings.SetThumbnailSort(2);
        host = std::make_unique<QWidget>();
        document = new GQXQuelvarDiskContactSheetDocument;
        grid = new GQXQuelvarDiskContactSheet;
        grid->setParent(host.get());
        document->AddView(grid);
        EXPECT_TRUE(document->OnNewDocument());
        table = dynamic_cast<GQXQuelvarDiskContactSheetTable*>(document->GetDetailsView());
        for (auto* view : {static_cast<GQXContactSheet*>(grid), static_cast<GQXContactSheet*>(table)}) {
            view->OnInitialUpdate();
            view->setGeometry(0, 0, w + 2 * grid->frameWidth(), h + 2 * grid->frameWidth());
        }
        host->resize(w + 40, h + 40);
        host->show();
        QApplication::processEvents();
        document->Open(folder.c_str(), false);
        Paint();
    }
    GQXContactSheet& Active() { return *document->GetActiveView(); }
    // Composes the window as a paint would.
    void Paint()
    {
        Active().viewport()->repaint();
        QApplication::processEvents();
    }
    // One idle pass of the program: the views, then the documents.
    void Idle() { app.RunIdlePass(); }
    void IdleUntilQuiet(int limit = 500)
    {
        for (int i = 0; i < limit && (!grid->PendingItems().empty() || !document->ThumbnailRequests().empty()); ++i)
            Idle();
    }
    QPoint CellCentre(int position) { return Active().GetCellRect(position).center(); }
    void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Active().viewport(), Qt::LeftButton, modifiers, at);
    }
    std::vector<int> Selected()
    {
        std::vector<int> positions;
        for (GQXDocumentFile* item : document->Selection())
            positions.push_back(document->IndexInDisplay(item));
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    void Screenshot(const std::string& name)
    {
        Paint();
        host->grab().save(QString::fromStdString(std::string(ZV_SCREENSHOT_DIR) + "/" + name + ".png"));
    }
};

} // namespace browsetest
