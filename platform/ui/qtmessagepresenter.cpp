/*
 * Shows a message request as a modal QMessageBox and translates its buttons and result between
 * this program's enumerations and Qt's. Present first checks the display and falls back to
 * standard error when nobody could answer a box.
 */
#include "qtmessagepresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

// Closing the box with Escape counts as a button in Qt: Cancel where there is one, No for a Yes/No
// question, Ok for a lone Ok. So those cases need no branch of their own here.
MessageAnswer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Retry:
        return MessageAnswer::Retry;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace

bool QtMessagePresenter::HasVisibleDisplay()
{
    QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

MessageAnswer QtMessagePresenter::Present(const MessageRequest& request)
{
    // On a display no one sees (offscreen, minimal) a modal box would wait for
    // ever: the text goes where a person running the program headless looks.
    if (!HasVisibleDisplay())
        return PresentOnStandardError(request);
    QString caption = request.caption.empty() ? QApplication::applicationName() : QString::fromStdString(request.caption);
    QMessageBox box(QMessageBox::NoIcon, caption, QString::fromStdString(request.text), ButtonsOf(request.buttons),
                    QApplication::activeWindow());
    // exec runs a nested event loop, so other events of the program are handled before Present
    // returns. Without an active window the box simply has no parent.
    return AnswerOf(box.exec());
}

} // namespace platform
