#pragma once
// What the dialog tests share: a QApplication, Quelvar's strings, settings
// loaded from the test's own store, control lookups and screenshots.
#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/gqxquelvarconfig.h"
#include "browse/tests/browsefixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace dialogtest {

class DialogTest : public ::testing::Test {
protected:
    DialogTest() { config.Load(); }

    static void Screenshot(QWidget* window, const char* name)
    {
        QApplication::processEvents();
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        EXPECT_TRUE(window->grab().save(QString(ZV_SCREENSHOT_DIR) + "/" + name));
    }
    template <typename T> static T* Control(const QWidget* parent, int id)
    {
        T* control = FindControl<T>(parent, id);
        EXPECT_TRUE(control) << "no control " << id;
        return control;
    }

    int argc = 1;
    char name[16] = "dialogs";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    browsetest::QuelvarStrings strings;
    GQXQuelvarConfig config;
};

} // namespace dialogtest
