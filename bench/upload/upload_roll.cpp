// Times our upload against the service peer:
//   upload_roll <order folder> <base address> <authority file>
//       sends the order folder as one roll and prints the seconds it took;
//   upload_roll --ftp <ftp address> <user> <password> <file>...
//       only stores the files by FTP in active mode, the way a roll told
//       PassiveMode 0 sends its pictures.
#include "framework/text/gqstring.h"
#include "platform/net/session.h"
#include "platform/net/url.h"
#include "platform/resourcetables/resourcestrings.h"
#include "uplinker/rolluploader.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

const platform::StringTable& uplinker_strings();

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: upload_roll <order folder> <base address> <authority file>\n"
                         "       upload_roll --ftp <ftp address> <user> <password> <file>...\n");
    return 2;
}

// Stores every file through one session, 64 KiB at a time.
bool StoreFiles(int count, char** files, const platform::net::FtpTarget& target)
{
    platform::net::Session session({"Uplinker", ""});
    for (int i = 0; i < count; ++i) {
        std::FILE* in = std::fopen(files[i], "rb");
        if (!in)
            return false;
        std::fseek(in, 0, SEEK_END);
        long size = std::ftell(in);
        std::fseek(in, 0, SEEK_SET);
        std::string name = files[i];
        name = name.substr(name.rfind('/') + 1);
        std::string error;
        auto outcome = session.FtpStore(target, name, static_cast<uint64_t>(size),
                                        [in](char* buffer, std::size_t room) -> long {
                                            return static_cast<long>(std::fread(buffer, 1, std::min<std::size_t>(room, 65536), in));
                                        },
                                        error);
        std::fclose(in);
        if (outcome != platform::net::FtpOutcome::Stored) {
            std::fprintf(stderr, "%s: %s\n", files[i], error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&uplinker_strings());
    auto start = std::chrono::steady_clock::now();
    int roll = 0;
    if (argc >= 6 && std::strcmp(argv[1], "--ftp") == 0) {
        platform::net::Url url;
        if (!platform::net::ParseUrl(argv[2], url))
            return Usage();
        if (!StoreFiles(argc - 5, argv + 5, {url.host, url.port, url.path, argv[3], argv[4], false}))
            return 1;
    } else if (argc == 4) {
        platform::net::Session session({"Uplinker", argv[3]});
        CRollUploader uploader(nullptr, session, argv[2]);
        int result = uploader.UploadOrder(argv[1], roll);
        GQString status;
        uploader.TakeStatusText(status);
        if (result != 0) {
            std::fprintf(stderr, "upload failed (%d): %s\n", result, status.CStr());
            return 1;
        }
    } else {
        return Usage();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %d\n", seconds, roll);
    return 0;
}
