#pragma once
// A path held in a GQString, and the operations that take it apart. Paths use
// '/'; paths stored by the original programs with '\' (and a drive prefix such
// as "D:") are read the same way. Each part operation returns text in a work
// buffer of the object, valid until its next part operation.
#include "gqstring.h"

#include <string>

class GQPathString : public GQString {
public:
    // ValidateFileName's answers.
    enum FileNameCheck { kNameValid = 0, kNameTooLong = 1, kNameBad = 2, kNameReserved = 3 };
    static constexpr int kMaxNameCharacters = 64;

    GQPathString() = default;
    GQPathString(const char* path) : GQString(path) {}
    GQPathString(const GQString& path) : GQString(path) {}
    GQPathString(const GQPathString& other) : GQString(other) {}
    GQPathString& operator=(const GQPathString& other);
    GQPathString& operator=(const char* path);

    // The label of the file system that holds the path; without one, the
    // drive letter of a stored drive path or else the file system's mount point.
    const char* GetVolumeLabel() const;
    // The folder part after any drive prefix: /photos/trip/a.jpg gives
    // /photos/trip (or /photos/trip/ with trailing set); the root stays "/".
    const char* GetDirectory(bool trailing) const;
    // The path up to its last separator ("." for a bare name).
    const char* GetParentFolder(bool trailing) const;
    const char* GetFileName() const;
    // From the last '.' of the file name, dot included; empty when none.
    const char* GetExtension() const;
    const char* GetBaseName() const;
    // 0 when the path ends with a separator; otherwise 1, after appending one when append is set.
    int EnsureTrailingBackslash(bool append);
    static int AppendBackslashIfMissing(std::string& text, bool append);

    // Checks a new file name: a leading dot or a forbidden character (/ \ : * ? < > | ")
    // is kNameBad, more than 64 characters kNameTooLong, a device name such as
    // "con" or "com1" (also with an extension) kNameReserved.
    FileNameCheck ValidateFileName() const;

private:
    const char* Result(std::string text) const;

    mutable std::string work_;
};
