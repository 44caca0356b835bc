#pragma once
// Starts the local service peer (servicepeer.py) for one test and stops it
// again. The peer picks free ports and announces them in its ports file, so
// tests never collide and never wait longer than the peer takes to start.
#include <string>
#include <sys/types.h>
#include <vector>

namespace zvtest {

class ServicePeer {
public:
    // Starts the peer with a private state folder under the test home; waits
    // until it is ready. Check Ready() before use. The peer keeps its rolls,
    // authority and ports in that folder across Stop and Start.
    ServicePeer();
    // Stops the peer (SIGTERM) and waits for it.
    ~ServicePeer();

    // Ends the peer: SIGTERM, or SIGKILL as a crash would; its state stays.
    void Stop(bool kill = false);
    // Starts it again on the same state folder; true once it is ready.
    bool Start();
    ServicePeer(const ServicePeer&) = delete;
    ServicePeer& operator=(const ServicePeer&) = delete;

    bool Ready() const { return pid_ > 0 && httpsPort_ > 0 && ftpPort_ > 0 && httpPort_ > 0; }
    int HttpsPort() const { return httpsPort_; }
    int FtpPort() const { return ftpPort_; }
    // The plain HTTP port of the upload control's authorisation requests.
    int HttpPort() const { return httpPort_; }
    // The test certificate authority that signed the peer's certificate.
    const std::string& AuthorityFile() const { return authority_; }
    // The base address of the roll requests ("https://127.0.0.1:N/uploader").
    std::string BaseAddress() const;
    const std::string& StateFolder() const { return state_; }

    // Sets the misbehaviour switches (JSON, see switches.py).
    bool SetSwitches(const std::string& json) const;
    // Every request so far, one per line ("GET /uploader/...", "STOR 1001/1001_01.NVQ 123").
    std::string RequestLog() const;
    // The bytes the peer stored for a roll's picture or header; empty when none.
    std::string StoredPicture(int rollId, const std::string& name) const;
    std::string StoredHeader(int rollId) const;
    // The rolls whose header the peer stored, in rising order.
    std::vector<int> StoredRolls() const;

    // The upload control's side: the base names of the authorisations issued
    // so far, in order; the e-mail text each was asked with; the bytes stored
    // for one of them under an extension (".ztu", ".dun"; empty when none),
    // whether that file exists, and the upload deciphered by the peer's own
    // cipher with the key record it issued.
    std::vector<std::string> IssuedUploads() const;
    std::string IssuedEmail(const std::string& base) const;
    std::string StoredUpload(const std::string& base, const std::string& extension) const;
    bool HasUpload(const std::string& base, const std::string& extension) const;
    std::string DecipheredUpload(const std::string& base) const;

private:
    std::string state_;
    std::string authority_;
    pid_t pid_ = -1;
    int httpsPort_ = 0;
    int ftpPort_ = 0;
    int httpPort_ = 0;

    std::string UploadPath(const std::string& base, const std::string& extension) const;
};

} // namespace zvtest
