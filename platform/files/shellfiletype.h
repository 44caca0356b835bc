#pragma once
// Registration of a program's document type with the desktop, as the shell
// registration of a file extension: a shared-MIME-info type for the
// extension and a desktop entry that opens such files with the program, both
// in the user's data folder.
#include <string>

namespace platform {

struct ShellFileType {
    std::string mimeType;    // "application/x-nvq"
    std::string extension;   // ".nvq"
    std::string description; // the type's name as the desktop shows it
    std::string program;     // the program's name (the desktop entry's Name and file name)
    std::string executable;  // absolute path of the program
};

// Writes <data>/mime/packages/<program>.xml and <data>/applications/<program>.desktop;
// files that already say the same are left alone. False when one cannot be written.
bool RegisterShellFileType(const ShellFileType& type);

} // namespace platform
