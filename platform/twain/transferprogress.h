#pragma once
// What a source shows while it transfers a picture: the rows received so far,
// in a small window of its own once the transfer has taken half a second.
// Transfers run inside one call of the application's, so the window also lets
// the program's windows repaint and its timers run between rows; the user's
// input waits until the transfer ends.
#include <QElapsedTimer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace platform::twain {

class TransferProgress {
public:
    // rows: the picture's height; parent: the application's window (may be null).
    TransferProgress(QWidget* parent, QString title, int rows);
    ~TransferProgress();
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    // done rows have arrived.
    void Rows(int done);
    // The window, once shown (for tests).
    QProgressDialog* Window() const { return window_; }

private:
    QWidget* parent_;
    QString title_;
    int rows_;
    QElapsedTimer started_;
    qint64 lastUpdate_ = 0;
    QProgressDialog* window_ = nullptr;
};

} // namespace platform::twain
