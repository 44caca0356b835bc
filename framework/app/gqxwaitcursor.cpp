/*
 * Pushes an override cursor and pops it only if set_ records a push, since none happens without an
 * application object.
 */
#include "gqxwaitcursor.h"

#include "toolcursor.h"

#include <QGuiApplication>

GQXWaitCursor::GQXWaitCursor()
{
    if (!qGuiApp)
        return;
    QGuiApplication::setOverrideCursor(FindCursorResource(kWaitCursorResource).value_or(QCursor(Qt::WaitCursor)));
    set_ = true;
}

GQXWaitCursor::~GQXWaitCursor()
{
    if (set_ && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}
