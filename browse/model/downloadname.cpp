/*
 * Hands out numbered names for pictures about to be written to a folder. MakeDownloadFileName
 * scans the folder on each call and reserves nothing there, so the caller's offset has to stand
 * for names promised but not yet written. DownloadDestinations keeps that offset per extension and
 * walks the files in order, because a sound is matched with the file just before it.
 */
#include "downloadname.h"

#include "platform/files/filenames.h"
#include "platform/files/pathparts.h"
#include "platform/resourcetables/resourcestrings.h"
#include "resources/quelvarstrings.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr int kLastNumber = 9999;

std::string ExtensionOf(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// ExtensionOf gives a suffix of the same name, so the subtraction can't go below zero.
std::string StemOf(const std::string& name) { return name.substr(0, name.size() - ExtensionOf(name).size()); }

// Changes ASCII letters only, whatever the locale; the bytes of other characters stay as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    return text;
}

} // namespace

int MakeDownloadFileName(const std::string& folder, int offset, std::string& name, const std::string& extension)
{
    const char* prefix = platform::LoadResourceString(quelvarstrings::kDownloadPrefix);
    const char* pattern = platform::LoadResourceString(quelvarstrings::kDownloadPattern);
    // The number text is only checked for presence; the digits are padded by hand below.
    if (!prefix || !pattern || !platform::LoadResourceString(quelvarstrings::kDownloadNumber))
        return 3;
    const std::size_t prefixSize = std::string(prefix).size();
    int highest = 0;
    for (const std::string& file : platform::ListFolder(folder, pattern + extension)) {
        // With prefix "PIC0" and ".JPG", "PIC00012.JPG" leaves "0012", which counts as 12. Text
        // without leading digits counts as 0 and doesn't raise the highest.
        std::string number = file.substr(prefixSize, file.size() - prefixSize - extension.size());
        highest = std::max(highest, std::atoi(number.c_str()));
    }
    // Highest 12 and offset 2 give 15, written "0015".
    long n = long(highest) + offset + 1;
    if (n > kLastNumber)
        return 2;
    // As the table's "%04d" says: four digits at least, zero-padded.
    std::string digits = std::to_string(n);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    name = prefix + digits + extension;
    return 0;
}

std::vector<std::string> DownloadDestinations(const std::vector<std::string>& files, const std::string& folder)
{
    std::vector<std::string> destinations;
    // Upper-case keys make ".jpg" and ".JPG" draw on one count, as both share one run of numbers
    // in the folder.
    std::map<std::string, int> counts;  // per upper-case extension: names given out so far
    bool naming = true;
    std::string previousFile, previousDestination;
    for (const std::string& file : files) {
        std::string name = platform::LastPathPart(file);
        std::string extension = ExtensionOf(name);
        int offset = counts[Upper(extension)]++;
        std::string destination;
        if (naming && !previousFile.empty() && platform::NamesEqualIgnoreCase(extension, ".wav") &&
            platform::NamesEqualIgnoreCase(StemOf(platform::LastPathPart(previousFile)), StemOf(name))) {
            destination = StemOf(previousDestination) + ".wav";
        } else if (naming) {
            std::string made;
            if (MakeDownloadFileName(folder, offset, made, extension) == 0)
                destination = folder + made;
            else
                naming = false;  // numbers have run out: this file and the rest keep their names
        }
        // Still empty when no name could be made. A missing text (3) ends the naming just as a
        // used-up extension (2) does, and it ends for the other extensions too.
        if (destination.empty())
            destination = folder + name;
        destinations.push_back(destination);
        previousFile = file;
        previousDestination = destination;
    }
    return destinations;
}
