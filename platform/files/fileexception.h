#pragma once
// The exception that files throw when an operating-system call fails or a
// file's content is unusable; the cause values are the ones stored files and
// callers compare with, so they never change.
#include <stdexcept>
#include <string>

namespace platform {

class FileException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    FileException(int cause = generic, long osError = 0, std::string fileName = {});

    int m_cause;
    long m_lOsError; // errno of the failed call, 0 when none
    std::string m_strFileName;

    // The cause that best describes an errno value.
    static int CauseFromErrno(int error);
    // The errno of the failed call, or for a failure without one (damaged
    // content, a short file, a refused mode) the errno closest to its cause;
    // never 0.
    long ErrorCode() const;
    [[noreturn]] static void Throw(int cause, const std::string& fileName = {}, long osError = 0);
    [[noreturn]] static void ThrowErrno(int error, const std::string& fileName);
};

} // namespace platform
