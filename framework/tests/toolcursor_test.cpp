/*
 * Checks the two ways the program changes the mouse pointer: wait cursors, which stack on Qt's
 * override cursor, and tool cursors, which are chosen by index. A TestApplication comes first in
 * each test because Qt's cursors need a running application object.
 */
#include "gqxwaitcursor.h"
#include "testapplication.h"
#include "toolcursor.h"

#include <gtest/gtest.h>

// A cross cursor is put below the wait cursors, so the test can tell "back to the previous cursor"
// from "no override cursor left".
TEST(WaitCursor, NestsAndRestoresInReverseOrder)
{
    TestApplication app;
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        GQXWaitCursor outer;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            GQXWaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Still the wait cursor, since only the inner one has gone and the outer one is in force.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ToolCursor, SystemShapesAndFallbacksToTheArrow)
{
    TestApplication app;
    struct Case {
        int index;
        Qt::CursorShape shape;
    } cases[] = {
        {0, Qt::ArrowCursor},     {1, Qt::WaitCursor},       {10, Qt::CrossCursor}, {23, Qt::IBeamCursor},
        {30, Qt::SizeBDiagCursor}, {31, Qt::SizeVerCursor},  {32, Qt::SizeFDiagCursor}, {33, Qt::SizeHorCursor},
        {35, Qt::SizeAllCursor},  {2, Qt::ArrowCursor},      // resource cursor the program lacks
        {84, Qt::ArrowCursor},    {-1, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SetToolCursor(c.index);
        EXPECT_EQ(CurrentToolCursor().shape(), c.shape) << c.index;
    }
    // SetToolCursor returns the index set before. The -1 comes from the last entry of the table
    // above, so that entry has to stay last.
    EXPECT_EQ(SetToolCursor(5), -1);
    EXPECT_EQ(SetToolCursor(5), 5);
}

TEST(ToolCursor, ProgramCursorsAndTheirAlternatives)
{
    TestApplication app;
    RegisterCursorResource(1102, QCursor(Qt::PointingHandCursor)); // alternative of index 2's cursor 102
    SetToolCursor(2);
    EXPECT_EQ(CurrentToolCursor().shape(), Qt::PointingHandCursor);
    // Cursor 1102 is still registered here, so the open hand shows that 102 is preferred when both
    // exist.
    RegisterCursorResource(102, QCursor(Qt::OpenHandCursor));
    SetToolCursor(2);
    EXPECT_EQ(CurrentToolCursor().shape(), Qt::OpenHandCursor);
    RegisterCursorResource(108, QCursor(Qt::ForbiddenCursor)); // index 49: 144, else 108
    SetToolCursor(49);
    EXPECT_EQ(CurrentToolCursor().shape(), Qt::ForbiddenCursor);
}
