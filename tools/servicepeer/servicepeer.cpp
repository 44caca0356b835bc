#include "servicepeer.h"

#include "testhome.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zvtest {

namespace {
// How long the peer may take to start (it makes a certificate authority first).
constexpr auto kStartLimit = std::chrono::seconds(30);
// The peer stops by itself after this long whatever happens.
constexpr const char* kTimeLimitSeconds = "300";
} // namespace

ServicePeer::ServicePeer()
{
    static int serial = 0;
    state_ = TestHome() + "servicepeer" + std::to_string(++serial);
    std::string script = ZV_SERVICEPEER_SCRIPT;
    std::string python = ZV_SYSTEM_PYTHON3;
    // The peer also stops once this process is gone, should a test die without stopping it.
    std::string parent = std::to_string(::getpid());
    const char* argv[] = {python.c_str(), script.c_str(), "--state",  state_.c_str(), "--time-limit",
                          kTimeLimitSeconds, "--parent", parent.c_str(), nullptr};
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        return;
    }
    // Readiness: the ports file appears whole once both servers listen.
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream ports(ReadFile(state_ + "/ports"));
        std::string line;
        while (std::getline(ports, line)) {
            auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "https")
                httpsPort_ = std::atoi(value.c_str());
            else if (key == "ftp")
                ftpPort_ = std::atoi(value.c_str());
            else if (key == "ca")
                authority_ = value;
        }
        if (Ready())
            return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServicePeer::~ServicePeer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string ServicePeer::BaseAddress() const
{
    return "https://127.0.0.1:" + std::to_string(httpsPort_) + "/uploader";
}

bool ServicePeer::SetSwitches(const std::string& json) const
{
    std::string tmp = state_ + "/switches.json.new";
    return WriteFile(tmp, json) && std::rename(tmp.c_str(), (state_ + "/switches.json").c_str()) == 0;
}

std::string ServicePeer::RequestLog() const { return ReadFile(state_ + "/requests.log"); }

std::string ServicePeer::StoredPicture(int rollId, const std::string& name) const
{
    return ReadFile(state_ + "/store/ftp/" + std::to_string(rollId) + "/" + name);
}

std::string ServicePeer::StoredHeader(int rollId) const
{
    return ReadFile(state_ + "/store/headers/" + std::to_string(rollId) + ".txt");
}

} // namespace zvtest
