/*
 * Takes a path apart by finding its separators, drive prefix and last dot, and checks single file
 * names. The part getters copy the text, work out offsets with the helpers below and hand the
 * piece to Result, which keeps it in work_ and returns a pointer into it. ValidateFileName calls
 * GetBaseName, so it too overwrites an earlier answer.
 */
#include "gqpathstring.h"

#include "platform/files/volumes.h"
#include "resources/quelvarstrings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the path proper starts: after a drive prefix such as "D:".
std::size_t DriveEnd(const std::string& p)
{
    bool letter = !p.empty() && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
    return letter && p.size() > 1 && p[1] == ':' ? 2 : 0;
}

std::size_t LastSeparator(const std::string& p, std::size_t from = 0)
{
    // i stays one above the index it tests, so the unsigned counter can stop at from without going
    // below 0.
    for (std::size_t i = p.size(); i > from; --i)
        if (IsSeparator(p[i - 1]))
            return i - 1;
    return std::string::npos;
}

// Where the file name starts: after the last separator or the drive prefix.
std::size_t NameStart(const std::string& p)
{
    std::size_t last = LastSeparator(p);
    return last == std::string::npos ? DriveEnd(p) : last + 1;
}

char SeparatorOf(const std::string& p)
{
    return p.find('/') == std::string::npos && p.find('\\') != std::string::npos ? '\\' : '/';
}

// The folder part p[start..last]; the trailing separator goes unless trailing
// is set or it is the root separator right at start.
std::string FolderPart(const std::string& p, std::size_t start, std::size_t last, bool trailing)
{
    std::string out = p.substr(start, last + 1 - start);
    if (!trailing && last != start)
        out.pop_back();
    return out;
}

std::size_t CountCharacters(const char* s)
{
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: the two bytes of
    // an é count as one.
    for (; *s; ++s)
        if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80)
            ++n;
    return n;
}

GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

bool IsDeviceName(const GQString& base)
{
    GQString list = Loaded(quelvarstrings::kDeviceNames);
    const char* entry = list.CStr();
    while (*entry) {
        const char* bar = std::strchr(entry, '|');
        std::size_t length = bar ? static_cast<std::size_t>(bar - entry) : std::strlen(entry);
        // CompareN looks at no more bytes than base has, so "co" would match an entry "con"; the
        // length test rules that out.
        if (base.CompareN(std::string(entry, length).c_str(), 0, -1, true) == 0 &&
            static_cast<std::size_t>(base.GetLength()) == length)
            return true;
        entry += length + (bar ? 1 : 0);
    }
    if (base.GetLength() != 4)
        return false;
    int number = std::atoi(base.CStr() + 3);
    if (number < 1 || number > 9)
        return false;
    int pos = 0;
    for (unsigned id : {quelvarstrings::kComPrefix, quelvarstrings::kLptPrefix}) {
        GQString port = Loaded(id);
        // An empty pattern is found in every valid string, so without the IsEmpty test a missing
        // table entry would make "abc1" a device name.
        if (!port.IsEmpty() && base.Find(port, &pos, 1))
            return true;
    }
    return false;
}

} // namespace

GQPathString& GQPathString::operator=(const GQPathString& other)
{
    GQString::operator=(other);
    return *this;
}

// work_ is not touched, so a path can be set from one of its own part operations, as in p =
// p.GetFileName().
GQPathString& GQPathString::operator=(const char* path)
{
    GQString::operator=(path);
    return *this;
}

const char* GQPathString::Result(std::string text) const
{
    work_ = std::move(text);
    return work_.c_str();
}

const char* GQPathString::GetVolumeLabel() const
{
    std::string p = CStr();
    std::string label = platform::VolumeLabelOf(p);
    if (!label.empty())
        return Result(label);
    if (DriveEnd(p))
        return Result(p.substr(0, 1));
    return Result(platform::MountPointOf(p));
}

const char* GQPathString::GetDirectory(bool trailing) const
{
    std::string p = CStr();
    std::size_t start = DriveEnd(p);
    std::size_t last = LastSeparator(p, start);
    if (last == std::string::npos)
        return Result("");
    return Result(FolderPart(p, start, last, trailing));
}

const char* GQPathString::GetParentFolder(bool trailing) const
{
    std::string p = CStr();
    std::size_t last = LastSeparator(p);
    if (last == std::string::npos)
        return Result(trailing ? std::string(".") + SeparatorOf(p) : ".");
    // With start 0 the drive prefix stays in the result, but FolderPart then knows the root only
    // at index 0. For "D:\a.jpg", where last is 2, it returns "D:", and the test below puts the
    // separator back.
    std::string folder = FolderPart(p, 0, last, trailing);
    // The root keeps its separator ("/" or "D:\").
    if (!trailing && last == DriveEnd(p))
        folder = p.substr(0, last + 1);
    return Result(folder);
}

const char* GQPathString::GetFileName() const
{
    std::string p = CStr();
    return Result(p.substr(NameStart(p)));
}

const char* GQPathString::GetExtension() const
{
    std::string p = CStr();
    std::size_t dot = p.rfind('.');
    // In "/a.b/c" the last dot is at 2 and the name starts at 5, so the dot belongs to a folder.
    if (dot == std::string::npos || dot < NameStart(p))
        return Result("");
    return Result(p.substr(dot));
}

const char* GQPathString::GetBaseName() const
{
    std::string p = CStr();
    std::size_t start = NameStart(p);
    std::size_t dot = p.rfind('.');
    std::size_t end = dot == std::string::npos || dot < start ? p.size() : dot;
    return Result(p.substr(start, end - start));
}

int GQPathString::AppendBackslashIfMissing(std::string& text, bool append)
{
    if (!text.empty() && IsSeparator(text.back()))
        return 0;
    if (append)
        text += SeparatorOf(text);
    return 1;
}

int GQPathString::EnsureTrailingBackslash(bool append)
{
    std::string p = CStr();
    int missing = AppendBackslashIfMissing(p, append);
    if (missing && append)
        *this = p.c_str();
    return missing;
}

GQPathString::FileNameCheck GQPathString::ValidateFileName() const
{
    // name points into the string's own buffer, not into work_, so it still holds for stat after
    // GetBaseName has run.
    const char* name = CStr();
    // No name at all is no more a file name than one that starts with a dot.
    if (name[0] == '.' || name[0] == 0)
        return kNameBad;
    // This comes before the character test, so an overlong name with a '*' in it is reported as
    // too long, not as bad.
    if (CountCharacters(name) > kMaxNameCharacters)
        return kNameTooLong;
    // UTF-8 never hides these bytes inside a longer character.
    if (std::strpbrk(name, "/\\:*?<>|\""))
        return kNameBad;
    if (IsDeviceName(GQString(GetBaseName())))
        return kNameReserved;
    // Names the file system cannot hold (more than 255 bytes) are bad names.
    struct stat st {};
    // 64 characters of four bytes make 256 bytes, so the count above does not rule this out. Other
    // stat errors, such as a file that does not exist yet, are no objection.
    if (::stat(name, &st) != 0 && errno == ENAMETOOLONG)
        return kNameBad;
    return kNameValid;
}
