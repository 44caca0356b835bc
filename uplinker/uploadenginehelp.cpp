// The engine's help-page update: fetch the service's manifest, fetch every
// listed page newer than the copy in "HTM Files" into a fresh staging folder
// beside it, and only when all of them arrived move them in (a rename, so the
// version stamp, the file's modification time, comes along).
#include "uploadengine.h"

#include "orderfolders.h"
#include "transferfailure.h"
#include "updatemanifest.h"
#include "wholefile.h"

#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "platform/files/folders.h"
#include "platform/files/uniquefd.h"
#include "platform/net/session.h"
#include "platform/net/url.h"
#include "resources/uplinkerstrings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>

using namespace uplinkerstrings;

namespace {

// A manifest larger than this is not a list of help pages.
constexpr uint32_t kManifestLimit = 16u << 20;

GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

GQString Formatted(unsigned id, const std::string& argument)
{
    GQString text;
    text.Format(id, argument.c_str());
    return text;
}

// The names of the files in folder.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    platform::UniqueDir dir(folder.c_str());
    while (dirent* e = dir ? dir.Next() : nullptr) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

// Removes the staging folder with everything in it.
void RemoveStaging(const std::string& staging)
{
    for (const std::string& name : FilesIn(staging))
        ::unlink((staging + name).c_str());
    ::rmdir(staging.c_str());
}

// The modification time of the help folder's file of that name (found
// ignoring case); 0 when there is none.
std::time_t VersionOf(const std::string& folder, const std::string& name)
{
    std::string path = orderfolders::FindFile(folder, name);
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

} // namespace

std::string CUploadEngine::ServiceOrigin() const
{
    platform::net::Url url;
    if (!platform::net::ParseUrl(serviceAddress_.CStr(), url))
        return {};
    return url.scheme + "://" + url.host + ":" + std::to_string(url.port);
}

bool CUploadEngine::DownloadUpdates()
{
    state_ = kDownloadingUpdates;
    Refresh();
    LogString(0, kDownloadingUpdatesText);

    // Staging sits beside "HTM Files", so the pages move in by rename.
    std::string data = platform::DataFolder();
    std::string help = data + Loaded(kHelpFolderName).CStr() + "/";
    platform::MakeFolders(help);
    std::string pattern = data + "NVQXXXXXX";
    if (!::mkdtemp(pattern.data())) {
        RecordLastError(2, Formatted(kUnableToCreate, pattern), 0);
        return false;
    }
    std::string staging = pattern + "/";

    platform::net::Session session({"Uplinker", authorities_.CStr()});
    helpSession_ = &session;
    bool ok = FetchUpdates(staging, help);
    helpSession_ = nullptr;
    RemoveStaging(staging);
    return ok;
}

bool CUploadEngine::FetchUpdates(const std::string& staging, const std::string& help)
{
    std::string origin = ServiceOrigin();
    std::string manifestName = Loaded(kManifestName).CStr();
    bool fetched = false;
    DownloadFile((origin + Loaded(kManifestAddress).CStr()).c_str(), (staging + manifestName).c_str(), fetched,
                 kDownloadingManifest, 0, 0);
    if (!fetched)
        return false;

    std::string text;
    std::vector<updatemanifest::Entry> entries;
    if (!ReadWholeFile(staging + manifestName, text, kManifestLimit)) {
        RecordLastError(2, Formatted(kUnableToRead, manifestName), 0);
        return false;
    }
    try {
        entries = updatemanifest::Parse(text);
    } catch (const std::bad_alloc&) {
        RecordLastError(2, kOutOfMemory, 0);
        return false;
    }
    // No entries: nothing to bring in, and nothing went wrong.
    if (entries.empty())
        return true;

    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, static_cast<int>(entries.size()));
    progress.SetTextById(kDownloadingFiles);
    std::string folderAddress = origin + Loaded(kUpdateFolderAddress).CStr();
    for (const updatemanifest::Entry& entry : entries) {
        // Only plain names: a listed path must not reach outside the help folder.
        if (updatemanifest::IsPlainName(entry.name) && entry.version > VersionOf(help, entry.name)) {
            DownloadFile((folderAddress + entry.name).c_str(), (staging + entry.name).c_str(), fetched,
                         kDownloadingFiles, entry.version, static_cast<int>(entry.size));
            if (!fetched)
                return false;
        }
        if (progress.IsCancelled()) {
            RecordLastError(1, kUpdateAborted, 0);
            return false;
        }
        progress.Step(1);
    }
    progress.Finish();

    for (const std::string& name : FilesIn(staging)) {
        // One file per name ignoring case: an older spelling gives way.
        std::string old = orderfolders::FindFile(help, name);
        if (!old.empty() && old != help + name)
            ::unlink(old.c_str());
        if (::rename((staging + name).c_str(), (help + name).c_str()) != 0) {
            RecordLastError(2, Formatted(kUnableToCreate, help + name), 0);
            return false;
        }
    }
    return true;
}

bool CUploadEngine::DownloadFile(const GQString& url, const GQString& destination, bool& succeeded,
                                 unsigned progressText, std::time_t version, int size)
{
    succeeded = false;
    platform::net::Url parsed;
    if (!platform::net::ParseUrl(url.CStr(), parsed))
        return false;
    // Pages that Quelvar shows come over verified TLS only.
    if (parsed.scheme != "https") {
        RecordLastError(2, kNotHttps, 0);
        return false;
    }
    std::unique_ptr<platform::net::Session> own;
    platform::net::Session* session = helpSession_;
    if (!session) {
        own = std::make_unique<platform::net::Session>(platform::net::SessionOptions{"Uplinker", authorities_.CStr()});
        session = own.get();
    }

    std::unique_ptr<GQXProgress> progress;
    if (size > 0) {
        progress = std::make_unique<GQXProgress>(GQXUIContext::GetCurrent());
        progress->SetTextById(progressText);
        progress->SetRange(0, size);
    }
    std::string path = destination.CStr();
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd) {
        RecordLastError(2, Formatted(kUnableToCreate, path), 0);
        return false;
    }

    bool stopped = false; // a failure or a cancel was recorded on the way
    long long received = 0;
    auto receive = [&](const char* data, std::size_t count) -> long {
        for (std::size_t done = 0; done < count;) {
            ssize_t n = ::write(fd.Get(), data + done, count - done);
            if (n <= 0) {
                RecordLastError(2, Formatted(kUnableToWrite, path), 0);
                stopped = true;
                return platform::net::kFail;
            }
            done += static_cast<std::size_t>(n);
        }
        received += static_cast<long long>(count);
        if (progress) {
            progress->SetPos(static_cast<int>(std::min<long long>(received, size)));
            if (progress->IsCancelled()) {
                RecordLastError(1, kUpdateAborted, 0);
                stopped = true;
                return platform::net::kCancel;
            }
        }
        return static_cast<long>(count);
    };
    platform::net::HttpReply reply;
    std::string error;
    bool answered = session->HttpsGet(url.CStr(), receive, reply, error);
    bool ok = false;
    if (!answered)
        RecordLastError(2, TransferFailureText(*session, parsed, error), 0);
    else if (stopped)
        ;
    else if (reply.status != 200 || !reply.complete) // a body that broke off is no page
        RecordLastError(2, Formatted(kCannotDownload, url.CStr()), 0);
    else
        ok = true;
    if (fd.Close() != 0 && ok) {
        RecordLastError(2, Formatted(kUnableToWrite, path), 0);
        ok = false;
    }
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    if (progress)
        progress->Finish();
    // The version stamp: the next update compares the manifest's time with it.
    if (version != 0) {
        struct timespec times[2] = {{version, 0}, {version, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    succeeded = true;
    return true;
}
