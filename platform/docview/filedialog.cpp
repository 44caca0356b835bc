/*
 * Turns a FileDialogRequest into a modal Qt file dialog and hands back one path, translating the
 * filter text into Qt's name filters on the way.
 */
#include "filedialog.h"

#include <QFileDialog>
#include <QStringList>

namespace platform {

QStringList FileDialogNameFilters(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Parts are read in twos, and the empty part after the final bar has no partner, so it is
    // ignored. "Other|*.b;*.c;|" splits into three parts and yields one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString patterns = parts[i + 1];
        // Simplifying removes the blank a trailing semicolon leaves: "*.b;*.c;" becomes "*.b *.c".
        patterns = patterns.replace(';', ' ').simplified();
        if (description.isEmpty())
            continue;
        filters << (description.contains('(') ? description : description + " (" + patterns + ")");
    }
    return filters;
}

std::string RunFileDialog(const FileDialogRequest& request, QWidget* parent)
{
    QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.initialPath));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // mustExist counts only for opening; a save dialog accepts a new name.
    dialog.setFileMode(request.open && request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters = FileDialogNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace platform
