/*
 * Describes a document type to the desktop in two small text files, one for the type and one for
 * the program that opens it. RegisterShellFileType makes the folders, builds both texts in memory
 * and hands each to WriteIfChanged. That compares with what is on disk and otherwise saves through
 * the temporary file and rename of safesave. The desktop entry is written only after the type's
 * file succeeded.
 */
#include "shellfiletype.h"

#include "folders.h"
#include "safesave.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An apostrophe passes unchanged, which suffices because the attributes built below stand in
// double quotes.
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Desktop entries quote an argument in double quotes with a backslash before
// " ` $ and \, and that backslash is itself escaped in the entry's value.
std::string ExecQuoted(const std::string& path)
{
    // The path /opt/a$b becomes "/opt/a\\$b", quotes included: two backslashes in the file are
    // read as one, which then quotes the $.
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        out += c;
    }
    return out + "\"";
}

bool WriteIfChanged(const std::string& path, const std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    // A file that could not be opened leaves the stream failed, so it is written as new even when
    // content is empty.
    if (in && old.str() == content)
        return true;
    std::string temp;
    int fd = CreateTempBeside(path, "GQX", temp);
    if (fd < 0)
        return false;
    // A short write counts as failure, and the flush is tried only after a full one.
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && SyncFile(fd);
    ::close(fd);
    // mkostemps creates files private to the user; the mode is set before the rename, so the final
    // name appears with it.
    if (ok)
        ::chmod(temp.c_str(), 0644);
    if (!ok || !CommitReplace(temp, path)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool RegisterShellFileType(const ShellFileType& type)
{
    std::string data = DataHomeFolder();
    std::string packages = data + "mime/packages/";
    std::string applications = data + "applications/";
    if (!MakeFolders(packages) || !MakeFolders(applications))
        return false;
    std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"" + XmlEscaped(type.mimeType) + "\">\n"
                       "    <comment>" + XmlEscaped(type.description) + "</comment>\n"
                       "    <glob pattern=\"*" + XmlEscaped(type.extension) + "\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n";
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" + type.program + "\n"
                        "Exec=" + ExecQuoted(type.executable) + " %f\n"
                        "MimeType=" + type.mimeType + ";\n"
                        "Terminal=false\n";
    return WriteIfChanged(packages + type.program + ".xml", mime) &&
           WriteIfChanged(applications + type.program + ".desktop", entry);
}

} // namespace platform
