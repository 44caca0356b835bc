/*
 * Finds the order folders below one parent by name pattern and file type, tells whether one is
 * free to work on, and looks up or cleans the files inside. A path from outside goes through
 * Accept, which hands back the same form that List builds, ending with '/'. FindFile and
 * RemoveStaleTemporaries append file names straight to that form, so the closing slash is
 * required. Failures show as empty strings, empty lists or false.
 */
#include "orderfolders.h"

#include "platform/files/file.h"
#include "platform/files/uniquefd.h"
#include "platform/resourcetables/resourcestrings.h"
#include "resources/uplinkerstrings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace uplinkerstrings;

namespace orderfolders {

namespace {

bool IsFolder(const std::string& path, bool followLinks)
{
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder does not count as a folder unless
    // followLinks is set.
    int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return rc == 0 && S_ISDIR(st.st_mode);
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string WithoutSlash(std::string path)
{
    // The size test keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::string AbortedMarkerName()
{
    const char* name = platform::LoadResourceString(kAbortedMarker);
    return name ? name : "Order.Aborted";
}

bool IsOrderFolderName(const std::string& name)
{
    // A '?' matches any character, not just a digit, so "order.abcdefgh.wxyz" fits too.
    return ::fnmatch("ORDER.\?\?\?\?\?\?\?\?.\?\?\?\?", name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

std::string MakeOrderFolderName(int year, int month, int day, int counter)
{
    char name[40];
    // %04d sets only a least width: counter 10000 would print five digits, and IsOrderFolderName
    // would not match the result.
    std::snprintf(name, sizeof name, "ORDER.%04d%02d%02d.%04d", year, month, day, counter);
    return name;
}

std::vector<std::string> List(const std::string& parent)
{
    std::vector<std::string> names;
    platform::UniqueDir dir(parent.c_str());
    if (!dir)
        return names;
    while (dirent* entry = dir.Next()) {
        std::string name = entry->d_name;
        if (IsOrderFolderName(name) && IsFolder(parent + name, false))
            names.push_back(name);
    }
    dir = {};
    // Date and counter are padded with zeros, so for names in the same letter case text order is
    // order of age: "20240131.0007" comes before "20240201.0001".
    std::sort(names.begin(), names.end());
    std::vector<std::string> folders;
    for (const std::string& name : names)
        folders.push_back(parent + name + "/");
    return folders;
}

bool IsReady(const std::string& folder)
{
    std::string path = FindFile(folder, "order.dat");
    platform::File file;
    return !path.empty() &&
           file.Open(path, platform::File::modeReadWrite | platform::File::shareExclusive);
}

std::string Accept(const std::string& parent, const std::string& path)
{
    std::string folder = WithoutSlash(path);
    std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || !IsOrderFolderName(folder.substr(slash + 1)) || !IsFolder(folder, false))
        return {};
    // Comparing resolved paths lets the caller spell the parent in another way, through a link for
    // example. Only the part up to the last slash is resolved; the order folder itself was tested
    // for being a link above.
    std::string realParent = RealPath(parent);
    if (realParent.empty() || RealPath(folder.substr(0, slash + 1)) != realParent)
        return {};
    return folder + "/";
}

std::string FindFile(const std::string& folder, const std::string& name)
{
    platform::UniqueDir dir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = dir.Next()) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            // The search goes on after an inexact match, so without an exact one the last entry
            // read wins.
            found = folder + entry->d_name;
            // An exact match wins over one that differs in case.
            if (name == entry->d_name)
                break;
        }
    }
    return found;
}

void RemoveStaleTemporaries(const std::string& folder)
{
    std::vector<std::string> stale;
    platform::UniqueDir dir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = dir.Next())
        if (::fnmatch("GQX*.TMP", entry->d_name, FNM_CASEFOLD) == 0)
            stale.push_back(folder + entry->d_name);
    dir = {};
    for (const std::string& path : stale) {
        // A save in progress holds its temporary; only an abandoned one opens without sharing.
        platform::File file;
        if (file.Open(path, platform::File::modeReadWrite | platform::File::shareExclusive)) {
            file.Close();
            ::unlink(path.c_str());
        }
    }
}

std::string NameOf(const std::string& folder)
{
    std::string path = WithoutSlash(folder);
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string AsFolder(const std::string& setting)
{
    std::string path = setting;
    std::replace(path.begin(), path.end(), '\\', '/');
    // An empty setting stays empty; a slash added to it would name the root folder.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace orderfolders
