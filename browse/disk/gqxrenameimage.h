#pragma once
// The rename dialog of a disk sheet's picture: shows the old name, takes a
// new one, checks it, asks before renaming a read-only file or replacing an
// existing one, and renames the file. A name typed without the file's
// extension keeps the file's type.
#include "framework/text/gqstring.h"

#include <QDialog>

class GQXDocumentFile;
class QLabel;
class QLineEdit;

class GQXRenameImage : public QDialog {
public:
    static constexpr int kDialogId = 868;

    GQXRenameImage(GQXDocumentFile* file, QWidget* parent);

    // The file's path after a rename; empty when the file kept its name.
    GQString GetNewPath() const { return newPath_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    const GQString& OldName() const { return oldName_; }

    // OK pressed.
    void OnOK();

private:
    GQXDocumentFile* file_;
    GQString oldName_;
    GQString newPath_;
    QLabel* oldLabel_;
    QLineEdit* nameEdit_;
};
