#pragma once
// Ends a drag where a test says, the way Qt's drag loop delivers a drag
// within the program: the pointer moves from point to point; at each, the
// widget under it that takes drops (itself or the nearest one around it in
// its window) gets enter and move, and leave when the pointer goes on; at
// the last it gets the drop with the action it answered. The offscreen
// platform runs no drag loop, so tests of drags between windows finish
// theirs with this.
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <vector>

namespace zvtest {

namespace dropping {

// The widget that takes a drag at global, or null.
inline QWidget* TargetAt(const QPoint& global)
{
    QCursor::setPos(global);
    QApplication::processEvents();
    QWidget* target = QApplication::widgetAt(global);
    while (target && !(target->acceptDrops() && target->isEnabled()))
        target = target->isWindow() ? nullptr : target->parentWidget();
    return target;
}

} // namespace dropping

// The drop's action at the last point; IgnoreAction when nothing there took it.
inline Qt::DropAction DragAlong(const QMimeData* data, const std::vector<QPoint>& path,
                                Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                                Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    Qt::DropAction result = Qt::IgnoreAction;
    for (std::size_t i = 0; i < path.size(); ++i) {
        QWidget* target = dropping::TargetAt(path[i]);
        if (!target)
            continue;
        const QPoint at = target->mapFromGlobal(path[i]);
        QDragEnterEvent enter(at, allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(target, &enter);
        bool accepted = enter.isAccepted();
        Qt::DropAction action = enter.dropAction();
        if (accepted) {
            QDragMoveEvent move(at, allowed, data, Qt::LeftButton, keys);
            move.setDropAction(action);
            QApplication::sendEvent(target, &move);
            accepted = move.isAccepted();
            action = move.dropAction();
        }
        if (i + 1 < path.size()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
        } else if (accepted) {
            QDropEvent drop(QPointF(at), allowed, data, Qt::LeftButton, keys);
            drop.setDropAction(action);
            QApplication::sendEvent(target, &drop);
            result = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        }
    }
    return result;
}

// A drag released at global at once.
inline Qt::DropAction DropAt(const QMimeData* data, const QPoint& global,
                             Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                             Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    return DragAlong(data, {global}, allowed, keys);
}

} // namespace zvtest
