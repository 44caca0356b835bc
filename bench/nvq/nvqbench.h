#pragma once
// What the NVQ benchmarks share: the picture size, a photograph-like test
// picture, file channels for the codec, a temporary folder, running a peer
// command, and best-of timing.
#include "jpcodec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace nvqbench {

constexpr int kWidth = 4000, kHeight = 3000, kRuns = 5;

// Smooth shapes, gradients and fine noise, like a photograph: kHeight rows of
// kWidth three-byte pixels, stride bytes apart.
inline void PaintPhoto(std::uint8_t* rows, std::size_t stride)
{
    unsigned state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1103515245u + 12345u;
            int noise = int((state >> 16) % 13) - 6;
            double shade = 0.5 + 0.5 * std::sin(x / 170.0) * std::cos(y / 130.0);
            std::uint8_t* p = rows + std::size_t(y) * stride + 3 * std::size_t(x);
            p[0] = std::uint8_t(std::clamp(int(40 + 150 * shade + y / 40) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(70 + 120 * (1 - shade) + x / 60) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(90 + 100 * std::sin((x + y) / 90.0)) + noise, 0, 255));
        }
    }
}

// A codec channel reading or writing a file.
struct FileIo {
    JpIo io;
    std::FILE* file;
};

inline int FileProc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    std::FILE* f = reinterpret_cast<FileIo*>(self)->file;
    if (op == kJpIoRead)
        *length = std::uint32_t(std::fread(buffer, 1, *length, f));
    else if (op == kJpIoWrite)
        *length = std::uint32_t(std::fwrite(buffer, 1, *length, f));
    else
        return 0;
    return 1;
}

inline FileIo OpenFileIo(const std::string& path, const char* mode)
{
    return {{FileProc}, std::fopen(path.c_str(), mode)};
}

template <typename Fn> double BestSeconds(Fn fn)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs a shell command; a failure ends the benchmark.
inline void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// A new folder under /tmp (removed by the destructor); empty when it cannot be made.
struct TempFolder {
    explicit TempFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::system(("rm -rf " + path).c_str());
    }
    std::string path;
};

} // namespace nvqbench
