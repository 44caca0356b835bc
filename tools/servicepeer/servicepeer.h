#pragma once
// Starts the local service peer (servicepeer.py) for one test and stops it
// again. The peer picks free ports and announces them in its ports file, so
// tests never collide and never wait longer than the peer takes to start.
#include <string>
#include <sys/types.h>

namespace zvtest {

class ServicePeer {
public:
    // Starts the peer with a private state folder under the test home; waits
    // until it is ready. Check Ready() before use.
    ServicePeer();
    // Stops the peer (SIGTERM) and waits for it.
    ~ServicePeer();
    ServicePeer(const ServicePeer&) = delete;
    ServicePeer& operator=(const ServicePeer&) = delete;

    bool Ready() const { return httpsPort_ > 0 && ftpPort_ > 0; }
    int HttpsPort() const { return httpsPort_; }
    int FtpPort() const { return ftpPort_; }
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

private:
    std::string state_;
    std::string authority_;
    pid_t pid_ = -1;
    int httpsPort_ = 0;
    int ftpPort_ = 0;
};

} // namespace zvtest
