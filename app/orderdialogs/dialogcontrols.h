#pragma once
// The order dialogs name their controls by the ids of their forms, so tests
// and the shell find them: "control<id>".
#include <QString>
#include <QWidget>

inline QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

// The widget's child of that control id, or null.
template <typename T> T* FindControl(const QWidget* parent, int id)
{
    return parent->findChild<T*>(ControlName(id));
}

// Names a new widget after its control id and hands it back.
template <typename T> T* Named(T* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}
