#pragma once
// Ends a drag where a test says, the way Qt's drag loop delivers a drag
// within the program: the pointer moves to the point, and the widget under
// it that takes drops (itself or the nearest one around it in its window)
// gets enter and move, then the drop with the action it answered. The
// offscreen platform runs no drag loop, so tests of drags between windows
// finish theirs with this.
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace zvtest {

// The drop's action; IgnoreAction when nothing under the point took it.
inline Qt::DropAction DropAt(const QMimeData* data, const QPoint& global,
                             Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                             Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QCursor::setPos(global);
    QApplication::processEvents();
    QWidget* target = QApplication::widgetAt(global);
    while (target && !(target->acceptDrops() && target->isEnabled()))
        target = target->isWindow() ? nullptr : target->parentWidget();
    if (!target)
        return Qt::IgnoreAction;
    const QPoint at = target->mapFromGlobal(global);
    QDragEnterEvent enter(at, allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, allowed, data, Qt::LeftButton, keys);
    move.setDropAction(enter.dropAction());
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), allowed, data, Qt::LeftButton, keys);
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace zvtest
