#pragma once
// A picture document in an editor view shown offscreen, for the tests of
// the view, the outline and the tools: pictures the test makes, mouse
// gestures in client coordinates, and the window surface read back.
#include "editorapplication.h"
#include "editortesting.h"
#include "gqmundocontroller.h"
#include "gqximagedocument.h"
#include "gqximageview.h"

#include "framework/app/gqximagetool.h"
#include "framework/app/gqxtoolmanager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

namespace editortest {

// A picture whose pixel (x, y) is (x, y, 100) in RGB: every pixel says where it came from.
inline std::unique_ptr<GQXTmmImage> Gradient(int width, int height)
{
    return MakeImage(ModeRGB, width, height, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x);
        p[1] = uint8_t(y);
        p[2] = 100;
    });
}

struct ViewTest : ::testing::Test {
    void SetUp() override
    {
        UseProgramStrings();
        ASSERT_TRUE(app.InitInstance());
    }
    void TearDown() override
    {
        host.reset(); // the view, and with its last view the document
        app.ExitInstance();
    }

    // Opens image in a view whose window offers w x h client pixels, at num/den.
    void Show(std::unique_ptr<GQXImage> image, int w, int h, int16_t num = 1, int16_t den = 1)
    {
        GQXImageDocument::SetPendingImage(image.release());
        host = std::make_unique<QWidget>();
        doc = new GQXImageDocument;
        view = new GQXImageView;
        view->setParent(host.get());
        doc->AddView(view);
        ASSERT_TRUE(doc->OnNewDocument());
        view->SetZoom(num, den);
        view->OnInitialUpdate();
        const int frame = view->frameWidth();
        view->setGeometry(0, 0, w + 2 * frame, h + 2 * frame);
        host->resize(w + 2 * frame + 20, h + 2 * frame + 20);
        host->show();
        QApplication::processEvents();
        view->OnActivateView(true, view, nullptr);
        Compose();
    }
    // The surface as a paint leaves it.
    QImage Compose()
    {
        QImage* surface = view->WindowSurface();
        return surface ? surface->copy() : QImage();
    }
    // The surface as it is now (feedback drawn at once shows here).
    QImage Surface() { return view->WindowSurface()->copy(); }

    GQXToolManager& Tools() { return *GQXToolManager::GetInstance(); }
    GQXImageTool* Select(int command)
    {
        EXPECT_TRUE(doc->SelectToolCommand(unsigned(command))) << command;
        return Tools().GetCurrentTool();
    }

    QWidget* Port() { return view->viewport(); }
    void Press(QPoint p, Qt::KeyboardModifiers keys = {}) { QTest::mousePress(Port(), Qt::LeftButton, keys, p); }
    void Release(QPoint p, Qt::KeyboardModifiers keys = {}) { QTest::mouseRelease(Port(), Qt::LeftButton, keys, p); }
    void Move(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent move(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, buttons, keys);
        QApplication::sendEvent(Port(), &move);
    }
    // Press at a, move through the points given, release at the last.
    void Drag(QPoint a, std::initializer_list<QPoint> through, Qt::KeyboardModifiers keys = {})
    {
        Press(a, keys);
        QPoint last = a;
        for (QPoint p : through) {
            Move(p, keys);
            last = p;
        }
        Release(last, keys);
    }
    void Click(QPoint p, Qt::KeyboardModifiers keys = {})
    {
        Press(p, keys);
        Release(p, keys);
    }
    // As a double click arrives: press, release, press, double click, release.
    void DoubleClick(QPoint p)
    {
        Click(p);
        Press(p);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, Port()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(Port(), &dbl);
        Release(p);
    }

    int States() const { return doc->CountBefore() + doc->CountAfter() + 1; }
    std::vector<uint8_t> Mask() { return ReadMask(doc->GetCurrentImage()); }

    EditorTestApplication app;
    std::unique_ptr<QWidget> host;
    GQXImageDocument* doc = nullptr;
    GQXImageView* view = nullptr;
};

} // namespace editortest
