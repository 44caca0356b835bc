#pragma once
// The About box: the program's name and the text of string 106 (version and
// copyright), with an OK button.
#include <QDialog>

class GQXApplicationAboutDlg : public QDialog {
public:
    static constexpr unsigned kDialogId = 106;
    static constexpr unsigned kOkControl = 1;

    explicit GQXApplicationAboutDlg(QWidget* parent);
};
