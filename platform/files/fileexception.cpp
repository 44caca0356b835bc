/*
 * Builds file exceptions and translates between errno values and the causes that callers compare.
 * ThrowErrno derives the cause from an errno, while Throw takes a cause chosen by the caller.
 * ErrorCode goes the other way, preferring the stored errno and falling back on one that suits the
 * cause.
 */
#include "fileexception.h"

#include "fileio.h"

#include <cerrno>

namespace platform {

// The base class is initialized first, so the message is built before fileName is moved into the
// member. Cause 2 on a.txt reads "file error 2 on a.txt".
FileException::FileException(int cause, long osError, std::string fileName)
    : std::runtime_error("file error " + std::to_string(cause) + (fileName.empty() ? "" : " on " + fileName)),
      m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
}

int FileException::CauseFromErrno(int error)
{
    // Several errors share a cause, so the mapping cannot be undone exactly: EROFS becomes
    // accessDenied, and accessDenied alone gives back EACCES.
    switch (error) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // Not a system errno, but OpenRegularFile leaves it in errno, so it arrives here like one.
    case kNotRegularFile:
    case ETXTBSY:
        return accessDenied;
    case EBADF:
        return invalidFile;
    // The code a refused flock leaves. On Linux EAGAIN has the same value, so a separate case for
    // it would not compile.
    case EWOULDBLOCK:
        return sharingViolation;
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return generic;
    }
}

long FileException::ErrorCode() const
{
    if (m_lOsError)
        return m_lOsError;
    switch (m_cause) {
    case fileNotFound:
    case badPath:
        return ENOENT;
    case tooManyOpenFiles:
        return EMFILE;
    case accessDenied:
        return EACCES;
    case invalidFile:
        return EBADF;
    case removeCurrentDir:
        return EBUSY;
    case directoryFull:
    case diskFull:
        return ENOSPC;
    case badSeek:
        return EINVAL;
    case sharingViolation:
    case lockViolation:
        return EWOULDBLOCK;
    case endOfFile:
        return ENODATA;
    // Covers none, generic and hardIO as well, which keeps the result from being 0.
    default:
        return EIO;
    }
}

void FileException::Throw(int cause, const std::string& fileName, long osError)
{
    // The constructor takes the error code before the name, the reverse of this function's order.
    throw FileException(cause, osError, fileName);
}

void FileException::ThrowErrno(int error, const std::string& fileName)
{
    throw FileException(CauseFromErrno(error), error, fileName);
}

} // namespace platform
