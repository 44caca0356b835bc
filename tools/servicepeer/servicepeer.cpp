/*
 * Runs the service peer script as a child process and lets a test inspect what the peer received.
 * Start spawns it and polls a ports file in the state folder until the peer has announced itself;
 * Stop ends it but leaves the folder, so a later Start continues with the same data. Everything
 * else goes through files there: switches are written for the peer to read, while the log, stored
 * files and authorisation records are read back. Those reads don't need a running peer.
 */
#include "servicepeer.h"

#include "platform/testing/childprocess.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <algorithm>
#include <filesystem>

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
    // The number gives each peer of this test process its own folder: servicepeer1, servicepeer2
    // and so on.
    static int serial = 0;
    state_ = TestHome() + "servicepeer" + std::to_string(++serial);
    Start();
}

ServicePeer::~ServicePeer() { Stop(); }

bool ServicePeer::Start()
{
    // While a child is still held, no second one is started; the answer is just whether it has
    // become ready.
    if (pid_ > 0)
        return Ready();
    httpsPort_ = ftpPort_ = httpPort_ = 0;
    std::string script = ZV_SERVICEPEER_SCRIPT;
    std::string python = ZV_SYSTEM_PYTHON3;
    // The peer also stops once this process is gone, should a test die without stopping it.
    std::string parent = std::to_string(::getpid());
    const char* argv[] = {python.c_str(), script.c_str(), "--state",  state_.c_str(), "--time-limit",
                          kTimeLimitSeconds, "--parent", parent.c_str(), nullptr};
    // posix_spawn returns the error instead of setting errno and does no PATH search, so python
    // must be a path. After a failure pid_ may hold anything, hence the reset to -1, which Ready
    // and Stop take as no child.
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        return false;
    }
    // Readiness: the ports file appears whole, naming this peer, once its servers listen.
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream ports(ReadFile(state_ + "/ports"));
        std::string line;
        int https = 0, ftp = 0, http = 0;
        pid_t owner = 0;
        while (std::getline(ports, line)) {
            auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            // Splits at the first '=' only, so a value such as the authority's path may contain
            // more of them.
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "https")
                https = std::atoi(value.c_str());
            else if (key == "ftp")
                ftp = std::atoi(value.c_str());
            else if (key == "http")
                http = std::atoi(value.c_str());
            else if (key == "ca")
                authority_ = value;
            else if (key == "pid")
                owner = static_cast<pid_t>(std::atoi(value.c_str()));
        }
        // The ports file of an earlier run may still lie in the kept state folder. Its pid differs
        // from the new child's, so its old ports are passed over until the new peer has written
        // its own.
        if (owner == pid_) {
            httpsPort_ = https;
            ftpPort_ = ftp;
            httpPort_ = http;
            if (Ready())
                return true;
        }
        int status = 0;
        // WNOHANG only looks: a child that died early is reaped at once instead of being waited
        // for until the limit. pid_ must then be dropped, since the system may give that number to
        // another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After a timeout pid_ is kept, so Stop or the destructor still ends the slow child.
    return false;
}

void ServicePeer::Stop(bool kill)
{
    if (pid_ > 0) {
        // A peer still running 10 s after SIGTERM (a session thread still
        // joined, say) is killed.
        zvtest::EndProcess(pid_, kill ? SIGKILL : SIGTERM, std::chrono::seconds(10));
        // This alone makes Ready false, as the port numbers keep their old values. It also makes a
        // second Stop, such as the destructor's, do nothing.
        pid_ = -1;
    }
}

// Uses the current port, and a restarted peer may pick another, so ask again after each Start.
std::string ServicePeer::BaseAddress() const
{
    return "https://127.0.0.1:" + std::to_string(httpsPort_) + "/uploader";
}

bool ServicePeer::SetSwitches(const std::string& json) const
{
    // Written beside the target and then renamed over it, so a peer reading at that moment finds
    // the old switches or the new ones, not a half-written file.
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

std::vector<int> ServicePeer::StoredRolls() const
{
    std::vector<int> rolls;
    std::error_code error;
    // With the error argument a missing folder gives an empty loop instead of an exception, so
    // there are simply no rolls yet.
    for (const auto& entry : std::filesystem::directory_iterator(state_ + "/store/headers", error))
        if (entry.path().extension() == ".txt")
            rolls.push_back(std::atoi(entry.path().stem().c_str()));
    // A directory is listed in no set order. Sorting the numbers puts 999 before 1001, which
    // sorting the file names would not.
    std::sort(rolls.begin(), rolls.end());
    return rolls;
}

std::vector<std::string> ServicePeer::IssuedUploads() const
{
    std::vector<std::string> bases;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(state_ + "/sendwell", error))
        if (entry.path().extension() == ".json")
            bases.push_back(entry.path().stem().string());
    // Base names start with the issue number, so name order is issue order.
    std::sort(bases.begin(), bases.end());
    return bases;
}

namespace {
// One field of the small JSON record the peer keeps per authorisation.
std::string JsonField(const std::string& json, const std::string& name)
{
    // The match includes the single space after the colon and the opening quote, so only string
    // values written in exactly that form are found; anything else gives an empty result.
    std::string key = "\"" + name + "\": \"";
    std::size_t at = json.find(key);
    if (at == std::string::npos)
        return {};
    std::string value;
    for (std::size_t i = at + key.size(); i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) {
            ++i;
            if (json[i] == 'u' && i + 4 < json.size()) {
                value += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
                i += 4;
                continue;
            }
            // Escapes other than n, r and t stand for the character itself, as in \" and \\, so an
            // escaped quote does not end the value.
            value += json[i] == 'n' ? '\n' : json[i] == 'r' ? '\r' : json[i] == 't' ? '\t' : json[i];
        } else {
            value += json[i];
        }
    }
    return value;
}
} // namespace

std::string ServicePeer::IssuedEmail(const std::string& base) const
{
    return JsonField(ReadFile(state_ + "/sendwell/" + base + ".json"), "email");
}

std::string ServicePeer::UploadPath(const std::string& base, const std::string& extension) const
{
    // The folder is known only from the record the peer wrote for this authorisation, so base
    // should be a name that IssuedUploads returned.
    std::string folder = JsonField(ReadFile(state_ + "/sendwell/" + base + ".json"), "folder");
    return state_ + "/store/ftp/" + folder + "/" + base + extension;
}

std::string ServicePeer::StoredUpload(const std::string& base, const std::string& extension) const
{
    return ReadFile(UploadPath(base, extension));
}

bool ServicePeer::HasUpload(const std::string& base, const std::string& extension) const
{
    return std::filesystem::exists(UploadPath(base, extension));
}

std::string ServicePeer::DecipheredUpload(const std::string& base) const
{
    // The deciphering runs in Python, from the script beside the peer's own, so a test compares
    // the C++ cipher with a separate implementation and not with itself.
    std::string script = std::filesystem::path(ZV_SERVICEPEER_SCRIPT).parent_path() / "uploadauth.py";
    return RunProgram(ZV_SYSTEM_PYTHON3, {script, "decipher", state_, base}).output;
}

} // namespace zvtest
