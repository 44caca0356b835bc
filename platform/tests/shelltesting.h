#pragma once
// Shared by the shell's tests: the shell's texts and a mount table of the test's own.
#include "mounttable.h"
#include "resourcestrings.h"

#include "platform/testing/testhome.h"

#include <string>
#include <sys/stat.h>
#include <vector>

const platform::StringTable& shell_test_strings();

// Makes the shell's texts current for as long as it lives.
struct ScopedStrings {
    ScopedStrings() { platform::SetCurrentStringTable(&shell_test_strings()); }
    ~ScopedStrings() { platform::SetCurrentStringTable(nullptr); }
};

namespace shelltest {

// Makes the shell's texts current and points the mount table at a file of the
// test's own for as long as it lives. Each line is "<mount point> <type>"; the
// root comes first as ext4.
class FakeMounts {
public:
    explicit FakeMounts(const std::vector<std::pair<std::string, std::string>>& mounts)
    {
        platform::SetCurrentStringTable(&shell_test_strings());
        Write(mounts);
        platform::SetMountTableFile(file_);
    }
    ~FakeMounts()
    {
        platform::SetMountTableFile({});
        platform::SetCurrentStringTable(nullptr);
    }
    FakeMounts(const FakeMounts&) = delete;
    FakeMounts& operator=(const FakeMounts&) = delete;

    void Write(const std::vector<std::pair<std::string, std::string>>& mounts)
    {
        std::string table = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        int id = 22;
        for (const auto& [point, type] : mounts) {
            std::string escaped;
            for (char c : point)
                escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
            table += std::to_string(id) + " 21 8:" + std::to_string(id) + " / " + escaped + " rw - " + type +
                     " /dev/sd" + std::to_string(id) + " rw\n";
            ++id;
        }
        zvtest::WriteFile(file_, table);
    }

private:
    std::string file_ = zvtest::TestHome() + "mountinfo";
};

inline bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

} // namespace shelltest
