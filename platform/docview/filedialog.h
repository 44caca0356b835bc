#pragma once
// The open and save dialogs: a request in the terms programs give it (a
// filter of "description|patterns|" pairs, a default extension) and the chosen
// path out. The dialogs are Qt's own widgets, so tests drive them like a user.
#include <QStringList>

#include <string>

class QWidget;

namespace platform {

struct FileDialogRequest {
    bool open = true;           // false: a save dialog
    bool mustExist = false;     // open: the file must exist
    std::string title;          // empty: the dialog's own
    std::string filter;         // "JPEG files (*.jpg)|*.jpg|": pairs of description and patterns
    std::string defaultExtension; // without the dot; added to a typed name that has none
    std::string initialPath;    // a folder or a file
};

// Qt's name filters for a filter of "description|patterns|" pairs:
// "Desc (*.a)|*.a|Other|*.b;*.c;|" gives "Desc (*.a)" and "Other (*.b *.c)".
QStringList FileDialogNameFilters(const std::string& filter);

// The chosen path, or an empty string when the user cancelled.
std::string RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

} // namespace platform
