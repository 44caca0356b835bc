#pragma once
// The control's About box: its icon, name and version, and OK.
#include <QDialog>

class CSendwellAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSendwellAboutDlg(QWidget* parent = nullptr);
};
