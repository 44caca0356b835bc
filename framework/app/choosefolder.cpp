/*
 * Asks for a folder with Qt's own file dialog and returns it as a path or, outside bare mode, as a
 * search pattern. In the two modes that refuse the start folder, the dialog compares the cleaned
 * selection with the cleaned start at each change and keeps its button off while they match. The
 * caller's path is both the start folder and the result, and is written only on success.
 */
#include "choosefolder.h"

#include "gqxapplication.h"

#include "platform/resourcetables/resourcestrings.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Makes two spellings of a folder comparable: "/tmp/a/../b/" becomes "/tmp/b". The size test keeps
// the root as "/".
QString Clean(const QString& folder)
{
    QString clean = QDir::cleanPath(folder);
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    return clean;
}

// A folder dialog whose OK stays disabled while the start folder is selected.
class OtherFolderDialog : public QFileDialog {
public:
    OtherFolderDialog(QWidget* owner, const QString& title, const QString& start, bool refuseStart)
        : QFileDialog(owner, title), start_(Clean(start)), refuseStart_(refuseStart)
    {
        // The lookups below need the dialog's Qt child widgets, which a native dialog does not
        // have.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::ShowDirsOnly);
        setFileMode(QFileDialog::Directory);
        setDirectory(start);
        if (!refuseStart_)
            return;
        // In a dialog that opens, the accepting button has the Open role whatever its label says.
        // If it is not found, ok_ stays null and accept alone refuses the start folder.
        if (auto* box = findChild<QDialogButtonBox*>())
            ok_ = box->button(QDialogButtonBox::Open);
        if (ok_)
            ok_->installEventFilter(this);
        connect(this, &QFileDialog::currentChanged, this, &OtherFolderDialog::Update);
        connect(this, &QFileDialog::directoryEntered, this, &OtherFolderDialog::Update);
        if (auto* edit = findChild<QLineEdit*>("fileNameEdit"))
            connect(edit, &QLineEdit::textChanged, this, &OtherFolderDialog::Update);
        Update();
    }

    // Accepting can also come from the keyboard or a double click, past the disabled button, so
    // the test is repeated here.
    void accept() override
    {
        if (!StartSelected())
            QFileDialog::accept();
    }

protected:
    // The dialog enables OK itself whenever its selection changes; this keeps it off.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Disabling sends another EnabledChange, but isEnabled() is false by then, so this does
        // not recurse.
        if (watched == ok_ && event->type() == QEvent::EnabledChange && ok_->isEnabled() && StartSelected())
            ok_->setEnabled(false);
        return QFileDialog::eventFilter(watched, event);
    }

private:
    bool StartSelected() const
    {
        const QStringList selected = selectedFiles();
        // An empty selection does not count as the start folder. Case is ignored, so "/Data" also
        // matches "/data/".
        return refuseStart_ && !selected.isEmpty() && Clean(selected.first()).compare(start_, Qt::CaseInsensitive) == 0;
    }

    void Update()
    {
        // This only ever disables; turning the button on again is left to QFileDialog.
        if (ok_ && StartSelected())
            ok_->setEnabled(false);
    }

    QString start_;
    bool refuseStart_;
    QPushButton* ok_ = nullptr;
};

} // namespace

int ChooseFolder(std::string& path, int mode)
{
    QWidget* owner = nullptr;
    if (mode == kChooseFolderBare)
        owner = QApplication::activeWindow();
    else if (GQXApplication* app = GQXApplication::Instance())
        owner = app->GetMainWindowHandle();
    const char* title = platform::LoadResourceString(quelvarstrings::kChooseFolder);
    const bool refuseStart = mode == kChooseFolderOther || mode == kChooseFolderOtherToo;
    OtherFolderDialog dialog(owner, QString::fromUtf8(title ? title : ""), QString::fromStdString(path), refuseStart);
    // Cancelling returns 0 with path unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    std::string chosen = Clean(dialog.selectedFiles().first()).toStdString();
    if (mode != kChooseFolderBare) {
        if (chosen == "/")
            chosen.clear();
        chosen += "/*.*";
    }
    path = chosen;
    return 1;
}
