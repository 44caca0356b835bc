/*
 * Declares a dialog that owns its generated form through a pointer to a forward-declared class.
 */
#pragma once
// The About box (dialog 100).
#include <QDialog>

#include <memory>

namespace Ui {
class AboutDlg;
}

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

private:
    std::unique_ptr<Ui::AboutDlg> ui_;
};
