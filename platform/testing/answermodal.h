#pragma once
// Answers the next modal dialog of type T the way a user would: once the
// dialog runs, answer is called with it (and should accept or reject it).
// Polls from the event loop, so it works for dialogs that code under test
// opens with exec().
//
// A test never hangs on a dialog: the answer waits for its dialog until the
// deadline (by default shortly before the test's own time limit), and fails
// the test when no such dialog showed or when the answered dialog did not
// close; either way it closes the modal dialog that blocks the test, so the
// test ends with the dialog's title in its failure.
#include "testdeadline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace zvtest {

namespace answering {

// Closes a modal window the way its close button would, so exec() returns.
inline void Dismiss(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

inline void FailNoDialog(const char* type)
{
    QWidget* other = QApplication::activeModalWidget();
    if (!other) {
        ADD_FAILURE() << "no " << type << " showed before the deadline";
        return;
    }
    ADD_FAILURE() << "no " << type << " showed before the deadline; \"" << other->windowTitle().toStdString()
                  << "\" (" << other->metaObject()->className() << ") was showing instead";
    Dismiss(other);
}

// Waits for an answered dialog to close; at the deadline, fails and closes it.
inline void ExpectClosed(QPointer<QWidget> dialog, QString title, TestClock::time_point deadline)
{
    QTimer::singleShot(10, [dialog, title, deadline] {
        if (!dialog || !dialog->isVisible())
            return;
        if (TestClock::now() < deadline)
            return ExpectClosed(dialog, title, deadline);
        ADD_FAILURE() << "the dialog \"" << title.toStdString() << "\" was answered but did not close";
        Dismiss(dialog);
    });
}

} // namespace answering

template <class T>
void AnswerNextModal(std::function<void(T*)> answer, TestClock::time_point deadline = AnswerDeadline())
{
    QTimer::singleShot(10, [answer = std::move(answer), deadline] {
        if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            QPointer<QWidget> held(dialog);
            const QString title = dialog->windowTitle();
            answer(dialog);
            answering::ExpectClosed(held, title, deadline);
        } else if (TestClock::now() < deadline) {
            AnswerNextModal<T>(answer, deadline);
        } else {
            answering::FailNoDialog(T::staticMetaObject.className());
        }
    });
}

// Picks path in the next file dialog and accepts it.
inline void AnswerFileDialog(const std::string& path)
{
    AnswerNextModal<QFileDialog>([path](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept()
    });
}

} // namespace zvtest
