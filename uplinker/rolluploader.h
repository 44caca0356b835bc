#pragma once
// Sends one order folder to the service as one roll: StartOfRoll.asp (or
// ContinueRoll.asp to resume), the order header by HTTPS PUT confirmed with
// EndOfHeader.asp, each picture by FTP confirmed with EndOfImage.asp, and
// EndOfRoll.asp. The header's and each picture's confirmation are on their way
// while the next picture goes; each is recorded when its answer comes, and the
// roll never moves on past a refused one. Progress is kept in the folder's
// "roll.dat" after every step, so a roll cut short by a failure, a cancel or a
// crash resumes where the service says it stands; a roll the service may hold
// is never sent again as a new one. A completed order keeps only its log.
#include "rollstatefile.h"

#include "framework/text/gqstring.h"
#include "platform/net/url.h"

#include <cstdint>
#include <memory>
#include <string>

class CXmlDocument;
class UploadHost;

namespace platform::net {
class Session;
struct HttpReply;
}

class CRollUploader {
public:
    // Step results.
    static constexpr int kSent = 0;
    static constexpr int kFailed = 1;
    static constexpr int kCancelled = 2;
    static constexpr int kPictureFailed = 13;

    // baseAddress: the service's roll address ("https://host/uploader").
    CRollUploader(UploadHost* host, platform::net::Session& session, const GQString& baseAddress);
    virtual ~CRollUploader();
    CRollUploader(const CRollUploader&) = delete;
    CRollUploader& operator=(const CRollUploader&) = delete;

    // Sends the order folder (path ending with '/'): kSent once the service
    // holds the closed roll, kCancelled, or a failure code. rollNumber always
    // receives the roll ID (0 when none was obtained). A sent order is then
    // recorded by the caller and emptied with CleanUpOrder.
    int UploadOrder(const GQString& folder, int& rollNumber);
    // Deletes the sent order's pictures, "order.dat" and last "roll.dat",
    // keeping the folder and its log.
    void CleanUpOrder();
    // Whether the folder's "roll.dat" says its roll was closed: the order is
    // sent, even when a crash left its folder half emptied.
    static bool HoldsClosedRoll(const std::string& folder);

    // Hands out the text of the last failure and empties it; true when there was one.
    bool TakeStatusText(GQString& text);

    // The GET of the roll requests: 0 with the reply's bytes, or -1 with the
    // failure in errorText and the status text. One redirect is followed.
    int HttpsRequest(const GQString& url, std::string& reply, GQString& errorText);

    const RollState& State() const { return state_; }

private:
    int StartRoll();
    // Drops the roll state and starts a new roll.
    int StartAgain();
    // The header and every picture were confirmed.
    bool AllConfirmed() const;
    bool ResumeRoll();
    int SendRoll();
    bool StartOfRoll();
    bool ContinueRoll(int16_t& imageNumber);
    bool SendHeader();
    // Starts the header's confirmation, which goes on beside the first picture's transfer.
    bool EndOfHeader();
    // Stores picture n, settles the previous picture's confirmation and starts n's.
    int SendPicture(int16_t n);
    int FtpPutFile(const std::string& local, const std::string& remote);
    // Starts the confirmation of picture n, which goes on beside the next transfer.
    bool EndOfImage(int16_t n, int64_t size);
    // Starts the confirmation request url of a step: kHeaderStep or a picture's number.
    bool StartConfirmation(const GQString& url, int16_t step);
    // Takes the answer to the started confirmation (waiting for it when it has
    // not come): the header or picture is recorded as held, or the roll stops.
    void TakeConfirmation();
    // Waits for a confirmation still on its way: kSent when the header and
    // every picture sent so far are confirmed, else kFailed for the header or
    // kPictureFailed for a picture (reported once).
    int SettleConfirmation();
    bool EndOfRoll();
    int CountPictures() const;
    void DeleteRollState();
    void WriteRollState();

    static bool IsHttpsAddress(const GQString& url, platform::net::Url& parsed);
    // What HttpsRequest makes of a response to address (answered: whether one came).
    int TakeResponse(const platform::net::Url& address, bool answered, platform::net::HttpReply& response,
                     std::string error, std::string& reply, GQString& errorText);
    // Requests url and checks the reply as `element`; the document is kept in doc.
    bool Request(const GQString& url, const char* element, CXmlDocument& doc);
    bool CheckReply(const CXmlDocument& doc, const char* element);
    // The text of a reply field that must not be empty; a missing one is a failure.
    bool RequireField(const CXmlDocument& doc, const char* name, std::string& text);
    // Reads the transfer fields of a StartOfRoll or ContinueRoll reply.
    bool TakeTransferData(const CXmlDocument& doc);
    void SetStatusText(const GQString& text);
    void SetStatusFromId(unsigned id);
    void Log(int level, const GQString& text);
    GQString OrderName() const;

    UploadHost* host_;
    platform::net::Session& session_;
    std::string folder_;
    std::string rollStatePath_;
    RollState state_;
    std::unique_ptr<rollstatefile::Writer> rollState_;
    int64_t headerSize_ = 0;
    GQString base_;
    GQString ftpAddress_, user_, password_, passiveMode_, httpAddress_;
    GQString statusText_;
    // The last request got no answer at all (connection, TLS, time-out).
    bool noReply_ = false;
    // The StatusCode of the last refused reply.
    std::string statusCode_;
    // The step whose confirmation is on its way (0: none), and where it went;
    // the step of the last confirmation taken.
    static constexpr int16_t kHeaderStep = -1;
    int16_t confirming_ = 0;
    int16_t takenStep_ = 0;
    platform::net::Url confirmAddress_;
    // A confirmation was refused or went unanswered; the roll stops at the next chance.
    bool confirmFailed_ = false;
};
