/*
 * Runs the rename dialog from the first display of the old name to the rename on disk. The
 * constructor copies the file's name into the label and the edit field, and OnOK does the rest in
 * a fixed order: read-only question, name check, overwrite question, rename. A rejected name or a
 * declined overwrite keeps the dialog open, while the other outcomes of OnOK close it. Because
 * closing alone proves nothing, the caller learns of a rename from newPath_.
 */
#include "gqxrenameimage.h"

#include "framework/files/gqxfile.h"
#include "framework/text/gqpathstring.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/files/filenames.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// The length test has to come first: the sizes are unsigned, so the subtraction below would wrap
// when end is the longer one.
bool EndsWithIgnoringCase(const std::string& text, const std::string& end)
{
    if (end.size() > text.size())
        return false;
    GQString tail(text.substr(text.size() - end.size()).c_str());
    return tail.Compare(end.c_str(), true) == 0;
}

} // namespace

GQXRenameImage::GQXRenameImage(GQXDocumentFile* file, QWidget* parent) : QDialog(parent), file_(file)
{
    setWindowTitle("Rename File");
    setObjectName(QString::number(kDialogId));
    // Without a file both fields start out empty, and OnOK ends without renaming.
    if (file_) {
        GQString name;
        file_->GetFileName(name);
        oldName_ = GQPathString(name).GetFileName();
    }
    auto* layout = new QVBoxLayout(this);
    oldLabel_ = new QLabel(QString::fromUtf8(oldName_.CStr()), this);
    oldLabel_->setObjectName("1837");
    nameEdit_ = new QLineEdit(QString::fromUtf8(oldName_.CStr()), this);
    nameEdit_->setObjectName("1838");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    layout->addWidget(oldLabel_);
    layout->addWidget(nameEdit_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void GQXRenameImage::OnOK()
{
    std::string typed = nameEdit_->text().toUtf8().toStdString();
    GQXFile* file = file_ ? file_->GetFile() : nullptr;
    if (file && file->IsReadOnly()) {
        if (platform::ShowMessage(quelvarstrings::kRenameReadOnlyQuestion, {oldName_.CStr()},
                                  platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
            // Declining here closes the dialog as accepted, but newPath_ stays empty, so the
            // caller sees no rename.
            accept();
            return;
        }
    }
    GQPathString name(typed.c_str());
    // The typed text must equal its own file-name part, which refuses folders: "sub/a.jpg" yields
    // "a.jpg" and does not match.
    if (typed.empty() || GQString(name.GetFileName()).Compare(typed.c_str(), true) != 0 ||
        name.ValidateFileName() != GQPathString::kNameValid) {
        platform::ShowMessageText(quelvarstrings::kInvalidFileName,
                                  platform::WithFirstPlaceholder(quelvarstrings::kInvalidFileName, typed), {typed});
        nameEdit_->selectAll();
        nameEdit_->setFocus();
        return;
    }
    const char* path = file ? file->GetPath() : nullptr;
    if (!path) {
        accept();
        return;
    }
    GQPathString current(path);
    std::string target = std::string(current.GetParentFolder(true)) + typed;
    std::string extension = current.GetExtension();
    // For a file whose extension is ".jpg", "b" becomes "b.jpg", "b.JPG" stays as typed and
    // "b.png" becomes "b.png.jpg".
    if (!EndsWithIgnoringCase(target, extension))
        target += extension;
    // Names are looked up ignoring case, so IMG.JPG finds img.jpg.
    struct stat st {};
    if (stat(platform::ResolvePathIgnoreCase(target).c_str(), &st) == 0 &&
        platform::ShowMessageText(quelvarstrings::kOverwriteQuestion,
                                  platform::WithFirstPlaceholder(quelvarstrings::kOverwriteQuestion, typed), {typed},
                                  platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return;
    // Rename answers nonzero for success, the reverse of stat above. After a failure the error is
    // shown and the dialog still closes.
    if (file->Rename(GQPathString(target.c_str())) != 0) {
        // Only a rename that happened is reported to the caller.
        newPath_ = target.c_str();
    } else {
        GQString error;
        file->GetErrorText(error);
        platform::ShowMessageText(0, error.CStr());
    }
    accept();
}
