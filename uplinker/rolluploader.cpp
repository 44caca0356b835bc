#include "rolluploader.h"

#include "guidtext.h"
#include "orderfolders.h"
#include "transferfailure.h"
#include "uploadhost.h"
#include "wholefile.h"
#include "xmldocument.h"

#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "platform/files/fileio.h"
#include "platform/files/uniquefd.h"
#include "platform/net/session.h"
#include "platform/net/url.h"
#include "resources/uplinkerstrings.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace uplinkerstrings;

namespace net = platform::net;

namespace {

// The status code with which the service answers a request for a roll it already closed.
constexpr char kRollAlreadyComplete[] = "5";

// The comment the service's script host may put in front of a page.
constexpr char kDebugComment[] = "<!--METADATA TYPE=\"ASP_DEBUG_INFO\"\r\n-->\r\n";
static_assert(sizeof kDebugComment - 1 == 41);

constexpr std::size_t kMaxAddress = 1023;
// Bytes handed to the FTP transfer at a time; the cancel button is polled
// between them. Smaller blocks cost a third of the throughput on a fast link.
constexpr std::size_t kBlock = 65536;
// An order header far beyond any real one is not sent.
constexpr uint32_t kMaxHeader = 64u << 20;

GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

// True when text is one whole number, optionally signed, with only white space around it.
bool IsWholeNumber(const std::string& text)
{
    std::size_t i = 0, n = text.size();
    auto space = [&](std::size_t k) { return k < n && std::strchr(" \t\r\n\v\f", text[k]); };
    while (space(i))
        ++i;
    if (i < n && text[i] == '-')
        ++i;
    std::size_t digits = i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    while (space(i))
        ++i;
    return i == n;
}

} // namespace

CRollUploader::CRollUploader(UploadHost* host, net::Session& session, const GQString& baseAddress)
    : host_(host), session_(session), base_(baseAddress)
{
}

CRollUploader::~CRollUploader() = default;

int CRollUploader::UploadOrder(const GQString& folder, int& rollNumber)
{
    int result = kFailed;
    folder_ = folder.CStr();
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    rollStatePath_ = folder_ + "roll.dat";
    rollState_ = std::make_unique<rollstatefile::Writer>(rollStatePath_);
    state_ = RollState{};
    // A rewrite of roll.dat cut short by a crash leaves its temporary file behind.
    orderfolders::RemoveStaleTemporaries(folder_);
    struct stat st {};
    if (::stat(rollStatePath_.c_str(), &st) != 0) {
        result = StartRoll();
    } else if (!rollstatefile::Read(rollStatePath_, state_)) {
        // A state that cannot be read: a new roll.
        result = StartAgain();
    } else if (state_.orderComplete) {
        // The service closed this roll before the folder was emptied: it is
        // never sent again (the service refuses to resume a closed roll).
        result = kSent;
    } else if (ResumeRoll()) {
        GQString text;
        text.Format(kContinuing, OrderName().CStr(), state_.rollId);
        Log(0, text);
        result = SendRoll();
    } else if (noReply_) {
        // The service was not reached: it may well hold the roll, so the next
        // session asks again instead of sending the order a second time.
        result = kFailed;
    } else if (AllConfirmed() && EndOfRoll()) {
        // Every picture was confirmed and only the close's answer went
        // missing: the service refuses to resume a closed roll, and closing it
        // again settles it.
        state_.orderComplete = true;
        WriteRollState();
        result = kSent;
    } else if (noReply_) {
        result = kFailed;
    } else {
        // The service answered and will not resume this roll: a new roll.
        result = StartAgain();
    }
    // Whatever came of it, roll.dat is on the disk before the caller acts on the result.
    rollState_->Settle();
    rollNumber = state_.rollId;
    return result;
}

int CRollUploader::StartAgain()
{
    DeleteRollState();
    state_ = RollState{};
    return StartRoll();
}

bool CRollUploader::AllConfirmed() const { return state_.headerSent && state_.numUploaded == state_.numImages; }

bool CRollUploader::TakeStatusText(GQString& text)
{
    text = statusText_;
    statusText_ = "";
    return !text.IsEmpty();
}

int CRollUploader::StartRoll()
{
    if (!StartOfRoll())
        return kFailed;
    WriteRollState();
    GQString text;
    text.Format(kStarting, OrderName().CStr(), state_.rollId);
    Log(0, text);
    return SendRoll();
}

bool CRollUploader::ResumeRoll()
{
    int16_t imageNumber = 0;
    if (!ContinueRoll(imageNumber))
        return false;
    state_.numUploaded = imageNumber;
    return true;
}

int CRollUploader::SendRoll()
{
    int result = kFailed;
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, state_.numImages - state_.numUploaded);
    if (!state_.headerSent) {
        progress.SetTextById(kUploadingHeader);
        // The header's confirmation goes on beside the first picture's
        // transfer, as each picture's does beside the next one's; with no
        // picture left to send it is taken here.
        if (SendHeader() && EndOfHeader() && state_.numUploaded == state_.numImages)
            SettleConfirmation();
    }
    if ((state_.headerSent || confirming_ == kHeaderStep) && state_.numUploaded != state_.numImages) {
        const int first = state_.numUploaded;
        confirmFailed_ = false;
        bool cancelled = false;
        for (int n = state_.numUploaded + 1; n <= state_.numImages; ++n) {
            GQString text;
            text.Format(kUploadingImage, n);
            progress.SetText(text.CStr());
            int r = SendPicture(static_cast<int16_t>(n));
            progress.SetPos(state_.numUploaded - first);
            if (r != kSent) {
                result = r;
                break;
            }
            if (progress.IsCancelled()) {
                cancelled = true;
                break;
            }
        }
        // The last picture sent counts once its confirmation is in.
        if (int settled = SettleConfirmation(); settled != kSent) {
            result = settled;
        } else if (cancelled) {
            SetStatusFromId(kAbortedByUser);
            result = kCancelled;
        }
        progress.SetPos(state_.numUploaded - first);
    }
    // Also after a failed header step: a roll whose pictures the service all holds is closed.
    if (state_.numUploaded == state_.numImages) {
        if (state_.orderComplete) {
            result = kSent;
        } else {
            progress.SetTextById(kCompleting);
            if (EndOfRoll()) {
                progress.Finish();
                state_.orderComplete = true;
                WriteRollState();
                result = kSent;
            } else {
                result = kFailed;
            }
        }
    }
    return result;
}

bool CRollUploader::StartOfRoll()
{
    int pictures = CountPictures();
    if (pictures <= 0) {
        SetStatusFromId(kNoImages);
        return false;
    }
    state_.numImages = static_cast<int16_t>(std::min(pictures, static_cast<int>(INT16_MAX)));
    std::string guid = NewGuidText();
    state_.guid = guid.size() > 2 ? guid.substr(1, guid.size() - 2) : std::string();
    GQString url;
    url.Format("%s/StartOfRoll.asp?Guid=%s&Images=%d", base_.CStr(), state_.guid.c_str(), state_.numImages);
    CXmlDocument doc;
    if (!Request(url, "StartOfRollResponse", doc))
        return false;
    std::string id;
    if (!RequireField(doc, "ID", id) || !TakeTransferData(doc))
        return false;
    state_.rollId = static_cast<int32_t>(std::atol(id.c_str()));
    return true;
}

bool CRollUploader::ContinueRoll(int16_t& imageNumber)
{
    GQString url;
    url.Format("%s/ContinueRoll.asp?ID=%d", base_.CStr(), state_.rollId);
    CXmlDocument doc;
    if (!Request(url, "ContinueRollResponse", doc))
        return false;
    std::string number;
    if (!RequireField(doc, "ImageNumber", number) || !TakeTransferData(doc))
        return false;
    // A count outside the roll would send pictures that do not exist or skip
    // ones that do: the roll is refused and a new one started.
    long held = IsWholeNumber(number) ? std::strtol(number.c_str(), nullptr, 10) : -1;
    if (held < 0 || held > state_.numImages) {
        SetStatusFromId(kBadImageNumber);
        return false;
    }
    imageNumber = static_cast<int16_t>(held);
    return true;
}

bool CRollUploader::RequireField(const CXmlDocument& doc, const char* name, std::string& text)
{
    if (doc.GetChildText(name, text, doc.Root()->FirstChild()))
        return true;
    GQString message;
    message.Format(kMissingData, name);
    SetStatusText(message);
    return false;
}

bool CRollUploader::TakeTransferData(const CXmlDocument& doc)
{
    struct Field {
        const char* name;
        GQString* value;
    } fields[] = {{"FTPAddress", &ftpAddress_}, {"User", &user_}, {"Password", &password_},
                  {"PassiveMode", &passiveMode_}, {"HTTPAddress", &httpAddress_}};
    for (const Field& f : fields) {
        std::string text;
        if (!RequireField(doc, f.name, text))
            return false;
        *f.value = text.c_str();
    }
    return true;
}

bool CRollUploader::SendHeader()
{
    std::string bytes;
    if (!ReadWholeFile(folder_ + "order.dat", bytes, kMaxHeader))
        return false;
    GQString address;
    address.Format("%s/%d.txt", httpAddress_.CStr(), state_.rollId);
    net::Url url;
    if (!net::ParseUrl(address.CStr(), url) || url.scheme != "https") {
        SetStatusFromId(kNotHttps);
        return false;
    }
    headerSize_ = static_cast<int64_t>(bytes.size());
    net::HttpReply reply;
    std::string error;
    // The service confirms the header through EndOfHeader.asp, not the PUT's status.
    if (!session_.Https(net::Method::Put, address.CStr(), bytes, reply, error)) {
        SetStatusText(TransferFailureText(session_, url, error));
        return false;
    }
    return true;
}

bool CRollUploader::EndOfHeader()
{
    GQString url;
    url.Format("%s/EndOfHeader.asp?File=%d.txt&Size=%lld", base_.CStr(), state_.rollId,
               static_cast<long long>(headerSize_));
    return StartConfirmation(url, kHeaderStep);
}

int CRollUploader::SendPicture(int16_t n)
{
    GQString local, remote;
    local.Format("PIC%02d.NVQ", static_cast<int>(n));
    remote.Format("%d_%02d.NVQ", state_.rollId, static_cast<int>(n));
    std::string path = orderfolders::FindFile(folder_, local.CStr());
    if (path.empty())
        path = folder_ + local.CStr();
    int r = FtpPutFile(path, remote.CStr());
    // The previous picture is settled before this one counts, sent or failed:
    // confirmations reach the service in order, and none goes unrecorded.
    int settled = SettleConfirmation();
    if (settled != kSent)
        return settled;
    if (r != kSent)
        return r;
    struct stat st {};
    int64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return EndOfImage(n, size) ? kSent : kPictureFailed;
}

int CRollUploader::FtpPutFile(const std::string& local, const std::string& remote)
{
    net::Url url;
    if (!net::ParseUrl(ftpAddress_.CStr(), url) || url.scheme != "ftp")
        return kPictureFailed;
    // A pipe or device named like a picture fails here, at once, instead of hanging the upload.
    platform::UniqueFd file(platform::OpenRegularFile(local, O_RDONLY));
    const int fd = file.Get();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        GQString text;
        text.Format(kUnableToRead, local.c_str());
        SetStatusText(text);
        return kPictureFailed;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Progress counts kilobytes once a file outgrows the progress range.
    const uint64_t unit = size > INT_MAX ? 1024 : 1;
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, static_cast<int>(size / unit));
    uint64_t remaining = size;
    bool unreadable = false;
    net::FtpSource source = [&](char* buffer, std::size_t room) -> long {
        if (remaining == 0)
            return 0;
        // The previous picture's confirmation was refused: this one goes no further.
        if (confirmFailed_)
            return net::kFail;
        // Polled once the previous block is on its way; a cancel with the last block is too late.
        if (remaining < size && progress.IsCancelled())
            return net::kCancel;
        std::size_t want = static_cast<std::size_t>(std::min<uint64_t>({room, kBlock, remaining}));
        int64_t got = platform::ReadFully(fd, buffer, want);
        if (got <= 0) {
            // The file shrank under us: the transfer fails rather than wait.
            unreadable = true;
            return net::kFail;
        }
        remaining -= static_cast<uint64_t>(got);
        progress.SetPos(static_cast<int>((size - remaining) / unit));
        return static_cast<long>(got);
    };
    net::FtpTarget target{url.host, url.port, url.path, user_.CStr(), password_.CStr(),
                          passiveMode_.Compare("0", true) != 0};
    std::string error;
    net::FtpOutcome outcome = session_.FtpStore(target, remote, size, source, error);
    if (confirmFailed_)
        return kPictureFailed; // the refused confirmation's text stands
    switch (outcome) {
    case net::FtpOutcome::Stored:
        return kSent;
    case net::FtpOutcome::Cancelled:
        SetStatusFromId(kAbortedByUser);
        return kCancelled;
    case net::FtpOutcome::Failed:
        break;
    }
    if (unreadable) {
        GQString text;
        text.Format(kUnableToRead, local.c_str());
        SetStatusText(text);
    } else {
        SetStatusText(TransferFailureText(session_, url, error));
    }
    return kPictureFailed;
}

bool CRollUploader::EndOfImage(int16_t n, int64_t size)
{
    GQString url;
    url.Format("%s/EndOfImage.asp?File=%d_%02d.nvq&Size=%lld", base_.CStr(), state_.rollId, static_cast<int>(n),
               static_cast<long long>(size));
    return StartConfirmation(url, n);
}

bool CRollUploader::StartConfirmation(const GQString& url, int16_t step)
{
    noReply_ = false;
    statusCode_.clear();
    if (!IsHttpsAddress(url, confirmAddress_)) {
        SetStatusFromId(kNotHttps);
        return false;
    }
    std::string error;
    if (!session_.StartGet(url.CStr(), [this] { TakeConfirmation(); }, error)) {
        noReply_ = true;
        SetStatusText(TransferFailureText(session_, confirmAddress_, error));
        return false;
    }
    confirming_ = step;
    return true;
}

void CRollUploader::TakeConfirmation()
{
    net::HttpReply response;
    std::string error;
    bool answered = session_.FinishStartedGet(response, error);
    const int16_t step = confirming_;
    confirming_ = 0;
    takenStep_ = step;
    noReply_ = false;
    statusCode_.clear();
    std::string reply;
    GQString errorText;
    CXmlDocument doc;
    if (TakeResponse(confirmAddress_, answered, response, error, reply, errorText) != 0) {
        confirmFailed_ = true;
        return;
    }
    doc.Parse(reply);
    if (!CheckReply(doc, step == kHeaderStep ? "EndOfHeaderResponse" : "EndOfImageResponse")) {
        confirmFailed_ = true;
        return;
    }
    if (step == kHeaderStep)
        state_.headerSent = true;
    else
        state_.numUploaded = step;
    WriteRollState();
}

int CRollUploader::SettleConfirmation()
{
    if (confirming_ != 0)
        TakeConfirmation();
    if (!confirmFailed_)
        return kSent;
    confirmFailed_ = false;
    return takenStep_ == kHeaderStep ? kFailed : kPictureFailed;
}

bool CRollUploader::EndOfRoll()
{
    // Once the service closes the roll it refuses to resume it: a roll.dat
    // whose last count is not yet on the disk would then, after a crash, have
    // the order sent again as a new roll.
    rollState_->Settle();
    GQString url;
    url.Format("%s/EndOfRoll.asp?ID=%d", base_.CStr(), state_.rollId);
    CXmlDocument doc;
    if (Request(url, "EndOfRollResponse", doc))
        return true;
    // A close whose first answer was lost meets a roll the service already closed: it is sent.
    return !noReply_ && statusCode_ == kRollAlreadyComplete;
}

int CRollUploader::CountPictures() const
{
    platform::UniqueDir dir(folder_.c_str());
    if (!dir)
        return 0;
    int count = 0;
    while (dirent* entry = dir.Next()) {
        struct stat st {};
        // Anything but a folder counts: a picture that cannot be read (a pipe, a
        // device) fails the roll with its name rather than being left out of it.
        if (::fnmatch("*.nvq", entry->d_name, FNM_CASEFOLD) == 0 &&
            ::stat((folder_ + entry->d_name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            ++count;
    }
    return count;
}

void CRollUploader::CleanUpOrder()
{
    // The header goes after the pictures and roll.dat last: a crash at any
    // point leaves a folder that the next session recognises as sent and
    // finishes emptying.
    for (int n = 1; n <= state_.numImages; ++n) {
        GQString name;
        name.Format("PIC%02d.nvq", n);
        std::string picture = orderfolders::FindFile(folder_, name.CStr());
        if (!picture.empty())
            ::unlink(picture.c_str());
    }
    std::string header = orderfolders::FindFile(folder_, "order.dat");
    if (!header.empty())
        ::unlink(header.c_str());
    if (orderfolders::FindFile(folder_, "order.dat").empty())
        DeleteRollState();
}

bool CRollUploader::HoldsClosedRoll(const std::string& folder)
{
    RollState state;
    std::string path = orderfolders::FindFile(orderfolders::AsFolder(folder), "roll.dat");
    return !path.empty() && rollstatefile::Read(path, state) && state.orderComplete;
}

void CRollUploader::DeleteRollState() { ::unlink(rollStatePath_.c_str()); }

void CRollUploader::WriteRollState()
{
    // A failed write keeps the last good state; the next session resumes from that.
    rollState_->Write(state_);
}

bool CRollUploader::Request(const GQString& url, const char* element, CXmlDocument& doc)
{
    noReply_ = false;
    statusCode_.clear();
    std::string reply;
    GQString error;
    if (HttpsRequest(url, reply, error) != 0)
        return false;
    // A reply that breaks off is checked with what was read.
    doc.Parse(reply);
    return CheckReply(doc, element);
}

bool CRollUploader::CheckReply(const CXmlDocument& doc, const char* element)
{
    GQString text;
    CXmlElement* root = doc.Root();
    CXmlElement* children = root ? root->FirstChild() : nullptr;
    std::string code, status;
    if (!root || !root->NameEquals(element))
        text.Format(kTagNotFound, element);
    else if (!children)
        text.Format(kNoSubtags, element);
    else if (!doc.ChildTextEquals("Version", "1.0", children))
        text.Format(kBadVersion, element);
    else if (!doc.ChildTextEquals("StatusCode", "0", children)) {
        doc.GetChildText("StatusCode", code, children);
        statusCode_ = code;
        if (doc.GetChildText("StatusString", status, children))
            text.Format(kStatusWithText, element, code.c_str(), status.c_str());
        else
            text.Format(kStatusWithoutText, element, code.c_str());
    } else {
        return true;
    }
    SetStatusText(text);
    return false;
}

bool CRollUploader::IsHttpsAddress(const GQString& url, net::Url& parsed)
{
    return static_cast<std::size_t>(url.GetLength()) <= kMaxAddress && net::ParseUrl(url.CStr(), parsed) &&
           parsed.scheme == "https";
}

int CRollUploader::HttpsRequest(const GQString& url, std::string& reply, GQString& errorText)
{
    reply.clear();
    net::Url parsed;
    if (!IsHttpsAddress(url, parsed)) {
        SetStatusFromId(kNotHttps);
        errorText = statusText_;
        return -1;
    }
    net::HttpReply response;
    std::string error;
    bool answered = session_.Https(net::Method::Get, url.CStr(), "", response, error);
    return TakeResponse(parsed, answered, response, error, reply, errorText);
}

int CRollUploader::TakeResponse(const net::Url& address, bool answered, net::HttpReply& response,
                                std::string error, std::string& reply, GQString& errorText)
{
    reply.clear();
    GQString failure;
    if (!answered) {
        noReply_ = true;
        SetStatusText(TransferFailureText(session_, address, error));
        errorText = statusText_;
        return -1;
    } else if (response.status == 401) {
        failure = Loaded(kAccessDenied);
    } else if (response.status == 301 || response.status == 302 || response.status == 303) {
        // One redirect, followed by hand so that it must stay on HTTPS.
        std::string location;
        net::Url target;
        if (!response.Header("Location", location)) {
            failure = Loaded(kNoLocation);
        } else if (!net::ParseUrl(location, target)) {
            failure = Loaded(kRedirectUnparsable);
        } else if (target.scheme != "https") {
            failure = Loaded(kRedirectNotHttps);
        } else if (!session_.Https(net::Method::Get, location, "", response, error)) {
            noReply_ = true;
            SetStatusText(TransferFailureText(session_, target, error));
            errorText = statusText_;
            return -1;
        } else if (response.status != 200) {
            failure.Format(kGotStatus, static_cast<int>(response.status));
        }
    }
    if (!failure.IsEmpty()) {
        SetStatusText(failure);
        errorText = statusText_;
        return -1;
    }
    reply = std::move(response.body);
    if (reply.compare(0, sizeof kDebugComment - 1, kDebugComment) == 0)
        reply.erase(0, sizeof kDebugComment - 1);
    return 0;
}

void CRollUploader::SetStatusText(const GQString& text)
{
    std::string s = text.CStr();
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    statusText_ = s.c_str();
}

void CRollUploader::SetStatusFromId(unsigned id) { SetStatusText(Loaded(id)); }

void CRollUploader::Log(int level, const GQString& text)
{
    if (host_)
        host_->Log(level, text.CStr(), 0);
}

GQString CRollUploader::OrderName() const { return GQString(orderfolders::NameOf(folder_).c_str()); }
