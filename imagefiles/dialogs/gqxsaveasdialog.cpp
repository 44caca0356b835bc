/*
 * Turns a choice in Qt's file dialog into a document file, taking a filter's position in the
 * dialog's list as the type's index in types_. Run gathers name, folder and type code from a
 * document and passes them to RunWithType, which fills types_, shows the dialog and waits in exec.
 * Meanwhile the dialog's signals work on shared state: text changes shift name_ into
 * previousName_, and a type change reaches SelectType, which replaces file_ and rewrites the name
 * box. After exec, file_ is bound to the chosen path and moved to the caller.
 */
#include "gqxsaveasdialog.h"

#include "framework/app/gqxapplication.h"
#include "framework/app/gqxdocument.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"
#include "platform/docview/filedialog.h"
#include "platform/resourcetables/resourcestrings.h"
#include "resources/quelvarstrings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <strings.h>

namespace {

constexpr std::size_t kMaxNameLength = 254;

std::string Text(const GQString& s) { return s.IsEmpty() ? std::string() : std::string(s.CStr()); }

// The extension without its dot.
std::string Bare(const char* extension) { return extension[0] == '.' ? extension + 1 : extension; }

} // namespace

// The old extension goes only when it belongs to a listed type, compared without regard to case;
// otherwise the new one is added behind it. With jpg and bmp listed and index at bmp, "a.JPG"
// gives "a.bmp", "a.v2" gives "a.v2.bmp" and "a." gives "a.bmp".
std::string GQXSaveAsDialog::WithExtension(const std::string& name, int index) const
{
    if (name.empty())
        return name;
    std::string result = name;
    const std::size_t dot = name.rfind('.');
    // A dot in a folder name starts no extension: in "/my.pics/cat" the last slash comes after the
    // last dot.
    const std::size_t slash = name.find_last_of("/\\");
    const bool dotInName = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    bool keep = false; // the name up to and with its dot stays
    if (dotInName && dot + 1 < name.size()) {
        const std::string extension = name.substr(dot + 1);
        for (int i = 0; i < types_.Count() && !keep; ++i)
            keep = ::strcasecmp(extension.c_str(), Bare(types_.GetExtension(i)).c_str()) == 0;
        if (keep)
            result.erase(dot + 1);
    } else if (dotInName) {
        keep = true; // ends in a dot
    }
    if (!keep) {
        // Not one of ours: the whole name stays and the extension is added.
        if (result.size() >= kMaxNameLength)
            result.resize(kMaxNameLength);
        result += '.';
    }
    return result + Bare(types_.GetExtension(index));
}

// By the time SelectType asks, "trip.v2" may already read "trip.jpg". If the shown text is just
// what that replacement makes of previousName_, the earlier text is returned, so that
// WithExtension can build "trip.v2.jpg"; otherwise the shown text stands.
QString GQXSaveAsDialog::NameBeforeTypeChange(const QString& shown, int index) const
{
    // What Qt makes of a name: its suffix, when it has one, becomes the type's.
    QString suffix = QFileInfo(previousName_).suffix();
    QString replaced = previousName_;
    if (!suffix.isEmpty())
        replaced.replace(replaced.size() - suffix.size(), suffix.size(), QString::fromStdString(Bare(types_.GetExtension(index))));
    return shown == name_ && shown == replaced && replaced != previousName_ ? previousName_ : shown;
}

void GQXSaveAsDialog::SelectType(int index)
{
    if (index < 0 || index >= types_.Count())
        return;
    const FileTypeCode code = types_.GetTypeCode(index);
    // A document file already of this type is kept, and the name box is then left alone.
    if (!file_ || file_->GetFormatId() != code) {
        std::unique_ptr<GQXDocumentFile> made = CreateDocumentFileOfType(nullptr, code);
        if (made) {
            file_ = std::move(made);
            if (auto* nameBox = dialog_ ? dialog_->findChild<QLineEdit*>("fileNameEdit") : nullptr) {
                QString name = NameBeforeTypeChange(nameBox->text(), index);
                nameBox->setText(QString::fromStdString(WithExtension(name.toStdString(), index)));
            }
        }
    }
    selected_ = index;
}

std::unique_ptr<FrameworkDocumentFile> GQXSaveAsDialog::Run(GQXDocument& document)
{
    std::string name, folder;
    uint32_t code = 0;
    // Without a usable path the name and folder stay empty, but the type code is still carried
    // over.
    if (FrameworkDocumentFile* current = document.GetDocumentFile()) {
        std::string path;
        if (current->GetPath(path) == 0 && !path.empty()) {
            name = path;
            folder = GQPathString(path.c_str()).GetDirectory(false);
        }
        code = current->GetFormatId();
    } else {
        name = document.GetPathName().empty() ? document.GetTitle() : document.GetPathName();
    }
    return RunWithType(code, name, folder);
}

std::unique_ptr<GQXDocumentFile> GQXSaveAsDialog::RunWithType(uint32_t typeCode, const std::string& name,
                                                              const std::string& folder, QWidget* owner)
{
    file_.reset();
    types_ = GetFileTypeList(mask_);
    types_.RemoveType(kNeverSaved);
    if (types_.Count() == 0)
        return nullptr;
    std::string filter;
    int initial = 0;
    for (int i = 0; i < types_.Count(); ++i) {
        filter += Text(types_.GetFilterText(i)) + "|*" + types_.GetExtension(i) + "|";
        // Code 0 asks for no type in particular and leaves the first one selected.
        if (types_.GetTypeCode(i) == typeCode && initial == 0 && typeCode != 0)
            initial = i;
    }
    GQXApplication* app = GQXApplication::Instance();
    if (!owner && app)
        owner = app->GetMainWindowHandle();
    std::string start = folder.empty() && app ? app->GetCurrentFolder() : folder;
    const char* title = platform::LoadResourceString(quelvarstrings::kPictureFileTitle);
    QFileDialog dialog(owner, QString::fromUtf8(title ? title : ""), QString::fromStdString(start));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(initial));
    dialog.setDefaultSuffix(QString::fromStdString(Bare(types_.GetExtension(initial))));
    if (!name.empty())
        dialog.selectFile(QString::fromStdString(name));
    QObject::connect(&dialog, &QFileDialog::filterSelected, [this, &dialog, filters](const QString& chosen) {
        int index = int(filters.indexOf(chosen));
        if (index < 0)
            return;
        dialog.setDefaultSuffix(QString::fromStdString(Bare(types_.GetExtension(index))));
        SelectType(index);
    });
    // Read after selectFile, so that name_ starts from the given name. The lookup works on Qt's
    // own dialog, whose name box carries this object name.
    if (auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        name_ = nameBox->text();
        QObject::connect(nameBox, &QLineEdit::textChanged, [this](const QString& text) {
            previousName_ = name_;
            name_ = text;
        });
    }
    // SelectType reaches the name box through dialog_, so it is set before exec starts the event
    // loop that fires the timer below.
    dialog_ = &dialog;
    // Once shown, the dialog takes the type its type box shows.
    QTimer::singleShot(0, &dialog, [this, initial] { SelectType(initial); });

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    dialog_ = nullptr;
    // Even after OK there is nothing to hand over when no document file could be made.
    if (!accepted || !file_) {
        file_.reset();
        return nullptr;
    }
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    GQXDiskFile disk {GQPathString(chosen.c_str())};
    file_->SetFile(&disk);
    if (app)
        app->SetCurrentFolder(chosen);
    return std::move(file_);
}
