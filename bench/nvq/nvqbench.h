#pragma once
// What the NVQ benchmarks share: the picture size, a photograph-like test
// picture, file channels for the codec, a temporary folder, running a peer
// command, and paired timing (pairs.h).
#include "pairs.h"
#include "ppmfile.h"

#include "nvqlib/codec/jpcodec.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace nvqbench {

constexpr int kWidth = 4000, kHeight = 3000;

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

// A codec channel over bytes in memory: writes append, reads consume from `at`.
struct MemoryIo {
    JpIo io;
    std::string data;
    std::size_t at = 0;
};

inline int MemoryProc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    auto* m = reinterpret_cast<MemoryIo*>(self);
    if (op == kJpIoWrite) {
        m->data.append(static_cast<const char*>(buffer), *length);
    } else if (op == kJpIoRead) {
        *length = std::uint32_t(std::min<std::size_t>(*length, m->data.size() - m->at));
        std::memcpy(buffer, m->data.data() + m->at, *length);
        m->at += *length;
    } else {
        return 0;
    }
    return 1;
}

// Rows of a picture held in memory, three bytes a pixel, for the encoder.
struct PictureSource {
    JpRowSource src;
    const std::uint8_t* pixels;
    std::size_t stride;
};

inline int PictureSourceProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* p = reinterpret_cast<PictureSource*>(self);
    if (op == kJpRowSource)
        *row = const_cast<std::uint8_t*>(p->pixels) + std::size_t(band->top) * p->stride;
    return 1;
}

// A decode target: with `reuse`, one picture buffer kept from run to run (as
// tjbench does); without, a fresh one per picture from the platform's memory,
// as the library's own sinks get it, released by the destructor.
struct PictureSink {
    JpRowSink sink;
    bool reuse;
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0, stride = 0;
    int width = 0, height = 0;

    explicit PictureSink(bool keep) : sink{Proc}, reuse(keep) {}
    ~PictureSink() { platform::Release(pixels); }
    PictureSink(const PictureSink&) = delete;
    PictureSink& operator=(const PictureSink&) = delete;

    static int Proc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
    {
        auto* p = reinterpret_cast<PictureSink*>(self);
        if (op == kJpRowStart) {
            p->width = band->width;
            p->height = band->height;
            p->stride = std::size_t(band->width) * band->pixelSize;
            const std::size_t need = p->stride * band->height;
            if (!p->reuse || need > p->bytes) {
                platform::Release(p->pixels);
                p->pixels = static_cast<std::uint8_t*>(platform::Allocate(need));
                p->bytes = p->pixels ? need : 0;
            }
            return p->pixels != nullptr;
        }
        if (op == kJpRowSink)
            *row = p->pixels + std::size_t(band->top) * p->stride;
        return 1;
    }
};

// Method 3 is the comparable one (standard Huffman tables, 4:2:0, accurate
// DCT, quality 75); method 4 is the program's best.
struct MethodParams {
    int qualities[3];
    JpEncodeParams encode{};
    JpDecodeParams decode{};
    explicit MethodParams(int method)
    {
        const int q = method == 3 ? 75 : 95;
        qualities[0] = qualities[1] = qualities[2] = q;
        encode.qualities = qualities;
        encode.tableSet = method == 3 ? 0 : 2;
        encode.scheme = method == 3 ? 2 : 4;
        encode.entropy = method == 3 ? 0 : 2;
        encode.writeHeader = method == 4;
        decode = JpDecodeParams{nullptr, 0, method == 4, method == 3 ? 2 : 4};
    }
};

// Runs a shell command; a failure ends the benchmark.
inline bool Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return true;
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
