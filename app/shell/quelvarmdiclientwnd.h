#pragma once
// Files dropped on the empty area of the main window's browser pane are
// opened by their content. A file of the program's own temporary folder
// (another window's drag made it) is deleted once it was opened; any other
// file, and every folder, is left alone.
#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QMdiArea;
class QWidget;

class QuelvarMDIClientWnd : public QObject {
public:
    // Opens path; true when a document resulted.
    using Opener = std::function<bool(const std::string& path)>;

    // Watches area's empty space for drops; temporaryFolder ends in '/'.
    QuelvarMDIClientWnd(QMdiArea* area, std::string temporaryFolder, Opener open);

    // Opens every existing file of paths, in order; returns how many opened.
    int DropFiles(const std::vector<std::string>& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* area_;
    QWidget* viewport_;
    std::string temporaryFolder_;
    Opener open_;
};
