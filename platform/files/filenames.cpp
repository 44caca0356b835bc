/*
 * Compares and looks up file names without regard to ASCII case, on a file system that does regard
 * it. Fold is the one rule of equality: both whole-name comparison and the pattern matcher go
 * through it byte by byte. FindNameInFolder tries the exact spelling before it scans the folder,
 * and ResolvePathIgnoreCase repeats that lookup for one path component after another, feeding each
 * spelling found into the next lookup.
 */
#include "filenames.h"

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace platform {

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// UTF-8 continuation bytes have the form 10xxxxxx. The terminating zero does not, so NextCharacter
// stops at the end of the string.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const char* NextCharacter(const char* s)
{
    ++s;
    while (IsContinuation(*s))
        ++s;
    return s;
}

// Greedy matching that goes back only to the last '*': linear in practice,
// never exponential, whatever the pattern.
bool Match(const char* p, const char* n)
{
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*n) {
        // A '*' first matches nothing; each later mismatch makes it take one more character and
        // retries the pattern after it. With "*.txt" and "a.b.txt", the '.' before 'b' matches,
        // 't' against 'b' fails, and the name restarts at "b.txt" until ".txt" fits.
        if (*p == '*') {
            starPattern = ++p;
            starName = n;
        } else if (*p == '?') {
            ++p;
            n = NextCharacter(n);
        } else if (*p && Fold(*p) == Fold(*n)) {
            ++p;
            ++n;
        } else if (starPattern) {
            p = starPattern;
            n = starName = NextCharacter(starName);
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may match nothing, can remain in the pattern.
    while (*p == '*')
        ++p;
    return !*p;
}

using Dir = std::unique_ptr<DIR, int (*)(DIR*)>;

Dir OpenDir(const std::string& folder) { return Dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir); }

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing still counts as an entry.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

bool NamesEqualIgnoreCase(const std::string& a, const std::string& b)
{
    // Fold maps one byte to one byte, so names of different length cannot be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

bool MatchesNamePattern(const std::string& pattern, const std::string& name)
{
    return pattern == "*.*" ? true : Match(pattern.c_str(), name.c_str());
}

std::optional<std::string> FindNameInFolder(const std::string& folder, const std::string& name)
{
    std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (Exists(prefix + name))
        return name;
    Dir dir = OpenDir(folder);
    if (!dir)
        return std::nullopt;
    while (dirent* entry = ::readdir(dir.get()))
        if (NamesEqualIgnoreCase(entry->d_name, name))
            return std::string(entry->d_name);
    return std::nullopt;
}

std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    Dir dir = OpenDir(folder);
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir.get()))
        if (!IsDotOrDotDot(entry->d_name) && MatchesNamePattern(pattern, entry->d_name))
            names.emplace_back(entry->d_name);
    return names;
}

std::string ResolvePathIgnoreCase(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    std::size_t start = resolved.size();
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            auto found =
                part == "." || part == ".." ? std::optional<std::string>(part) : FindNameInFolder(resolved, part);
            // resolved is empty or ends in '/' here, so the unmatched rest can be appended
            // directly.
            if (!found)
                return resolved + path.substr(start);
            resolved += *found;
        }
        if (end < path.size())
            resolved += '/';
        start = end + 1;
    }
    return resolved;
}

} // namespace platform
