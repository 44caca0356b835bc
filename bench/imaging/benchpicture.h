#pragma once
// What the imaging benchmarks share: a photograph-like test picture, its
// PPM file for the peer tools, running a peer command, and paired timing.
#include "pairs.h"
#include "ppmfile.h"

#include "imaging/image/gqxmemoryimage.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// A photograph-like test picture: smooth gradients with some texture.
inline std::vector<uint8_t> MakePicture(int width, int height)
{
    std::vector<uint8_t> px(std::size_t(width) * height * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &px[(std::size_t(y) * width + x) * 3];
            int n = int(noise >> 28) - 8;
            p[0] = uint8_t(std::clamp(x * 255 / width + n, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / height + n, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y) / 7) % 256 + n, 0, 255));
        }
    return px;
}

inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The picture of every benchmark: its size from the command line (width
// height, default 4000 x 3000), its pixels, an RGB memory image holding
// them, and a new temporary folder for the peers' files.
struct BenchPicture {
    int width = 4000;
    int height = 3000;
    std::string dir;
    std::vector<uint8_t> pixels;
    GQXMemoryImage image;

    bool Make(int argc, char** argv)
    {
        if (argc > 2) {
            width = std::atoi(argv[1]);
            height = std::atoi(argv[2]);
        }
        char folder[] = "/tmp/imaging-bench-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        dir = folder;
        pixels = MakePicture(width, height);
        if (image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) != ImageOk)
            return false;
        GQRect all = image.Bounds();
        return image.WriteRect(pixels.data(), width * 3, &all, ChannelsRGB, 1, 0) == ImageOk;
    }
};

} // namespace bench
