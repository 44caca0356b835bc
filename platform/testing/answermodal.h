#pragma once
// Answers the next modal dialog of type T the way a user would: once the
// dialog runs, answer is called with it (and should accept or reject it).
// Polls from the event loop, so it works for dialogs that code under test
// opens with exec().
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace zvtest {

template <class T>
void AnswerNextModal(std::function<void(T*)> answer, int triesLeft = 500)
{
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft] {
        if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
            answer(dialog);
        else if (triesLeft > 0)
            AnswerNextModal<T>(answer, triesLeft - 1);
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
