// Times writing and reading a picture through a tile-memory image and through
// memory images with the same planes: RGB with its mask (four bytes a pixel,
// the way callers hand it to the tile image) against an RGB and a gray memory
// image each filled by one copy of its plane (the planes handed over apart,
// so the peer does no splitting), and RGB alone against an RGB memory image.
// Each run is its own process (one untimed pass, then the timed one), so that
// the peak resident memory of each is its own; tile and memory runs alternate
// in pairs (bench/pairs.h). Budgets: the whole picture, a quarter of it (most
// tiles then live in the spill file), 3 MB.
//
//   tmm_bench [width height]   (default 4000 x 3000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pairs.h"

#include "imaging/image/gqxmemoryimage.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "imaging/tiles/tmmglue.h"

namespace {

constexpr int kBand = 128;
constexpr int kPasses = 2; // the first warms the caches and is not timed

struct Result {
    double writeMs = 0;
    double readMs = 0;
    long peakKB = 0;
    long startKB = 0;  // resident before the picture and its buffers existed
    bool exact = false;
};

// A "VmHWM:" (peak) or "VmRSS:" (current) figure of this process, in KB.
long ResidentKB(const char* field)
{
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, std::strlen(field)) == 0)
                kb = std::atol(line + std::strlen(field));
        std::fclose(f);
    }
    return kb;
}

using bench::Ms;

// The memory side of "RGB with mask": an RGB and a gray memory image, each
// written and read by one copy of its own plane. A four-byte request carries
// the planes apart: the colour plane (w * 3 bytes a row) and then the mask
// plane (w bytes a row), so no time goes into splitting pixels.
class MemoryPlanes {
public:
    bool Create(int width, int height)
    {
        return colour_.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk &&
               mask_.Create(ModeGray, int16_t(width), int16_t(height), nullptr) == ImageOk;
    }
    int WriteRect(uint8_t* buffer, int32_t, const GQRect* rect, ChannelMask, uint32_t flags, int32_t blend)
    {
        const int w = rect->Width(), h = rect->Height();
        int r = colour_.WriteRect(buffer, w * 3, rect, ChannelsRGB, flags, blend);
        return r != ImageOk ? r : mask_.WriteRect(buffer + std::size_t(w) * h * 3, w, rect, ChannelsGray, flags, blend);
    }
    int ReadRect(uint8_t* buffer, int32_t, const GQRect* rect, ChannelMask, uint32_t flags)
    {
        const int w = rect->Width(), h = rect->Height();
        int r = colour_.ReadRect(buffer, w * 3, rect, ChannelsRGB, flags);
        return r != ImageOk ? r : mask_.ReadRect(buffer + std::size_t(w) * h * 3, w, rect, ChannelsGray, flags);
    }

private:
    GQXMemoryImage colour_, mask_;
};

// Writes the whole picture band by band, then reads it back and checks it.
template <typename Image>
Result Run(Image& image, int width, int height, ChannelMask mask)
{
    const int bytes = mask == 0x87 ? 4 : 3;
    std::vector<uint8_t> band(std::size_t(width) * kBand * bytes);
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = uint8_t(i * 7 + (i >> 9));
    Result result{0, 0, 0, 0, true};
    for (int pass = 0; pass < kPasses; ++pass) {
        auto start = std::chrono::steady_clock::now();
        for (int top = 0; top < height; top += kBand) {
            GQRect rect{0, int16_t(top), int16_t(width), int16_t(std::min(top + kBand, height))};
            band[0] = uint8_t(top);
            if (image.WriteRect(band.data(), width * bytes, &rect, mask, 1, 0) != ImageOk)
                result.exact = false;
        }
        result.writeMs = Ms(start);
        std::vector<uint8_t> back(band.size());
        start = std::chrono::steady_clock::now();
        for (int top = 0; top < height; top += kBand) {
            GQRect rect{0, int16_t(top), int16_t(width), int16_t(std::min(top + kBand, height))};
            if (image.ReadRect(back.data(), width * bytes, &rect, mask, 1) != ImageOk)
                result.exact = false;
        }
        result.readMs = Ms(start);
        // Checked outside the timing: a comparison would add the same time to every image.
        for (int top = 0; top < height; top += kBand) {
            GQRect rect{0, int16_t(top), int16_t(width), int16_t(std::min(top + kBand, height))};
            if (image.ReadRect(back.data(), width * bytes, &rect, mask, 1) != ImageOk || back[0] != uint8_t(top) ||
                std::memcmp(back.data() + 1, band.data() + 1, std::size_t(rect.Height()) * width * bytes - 1) != 0)
                result.exact = false;
        }
    }
    result.peakKB = ResidentKB("VmHWM:");
    return result;
}

// Runs one configuration in a child process and returns what it measured.
template <typename F>
Result InChild(F measure)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        long startKB = ResidentKB("VmRSS:");
        Result r = measure();
        r.startKB = startKB;
        ssize_t n = ::write(fds[1], &r, sizeof r);
        ::_exit(n == ssize_t(sizeof r) ? 0 : 1);
    }
    ::close(fds[1]);
    Result r;
    if (::read(fds[0], &r, sizeof r) != ssize_t(sizeof r))
        r.exact = false;
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return r;
}

Result TmmRun(int width, int height, uint16_t budgetKB, ChannelMask mask)
{
    return InChild([&] {
        TmmSpillSetup spill{TmmSpillFilePath(), 4096, 4096};
        Result r;
        if (TmmStart(0, budgetKB, 1, &spill, nullptr) != ImageOk)
            return r;
        GQXTmmImage image;
        if (image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk)
            r = Run(image, width, height, mask);
        image.Release();
        TmmStop();
        return r;
    });
}

Result MemoryRun(int width, int height, ChannelMask mask)
{
    return InChild([&] {
        Result r;
        if (mask == 0x87) {
            MemoryPlanes planes;
            if (planes.Create(width, height))
                r = Run(planes, width, height, mask);
        } else {
            GQXMemoryImage image;
            if (image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk)
                r = Run(image, width, height, mask);
        }
        return r;
    });
}

// Memory and tile runs in pairs; the ratio is tile / memory of write and read together.
void Compare(const char* name, int width, int height, uint16_t budgetKB, ChannelMask mask)
{
    Result memory, tiles;
    bool exact = true;
    const bench::Paired p = bench::PairFigures(
        [&] {
            tiles = TmmRun(width, height, budgetKB, mask);
            exact = exact && tiles.exact;
            return tiles.writeMs + tiles.readMs;
        },
        [&] {
            memory = MemoryRun(width, height, mask);
            exact = exact && memory.exact;
            return memory.writeMs + memory.readMs;
        });
    bench::Report(name, "memory images", p);
    std::printf("%-26s RSS + tiles %ld KB, memory %ld KB; %s\n", "", tiles.peakKB - tiles.startKB,
                memory.peakKB - memory.startKB, exact ? "exact" : "MISMATCH");
}

} // namespace

int main(int argc, char** argv)
{
    int width = argc > 2 ? std::atoi(argv[1]) : 4000;
    int height = argc > 2 ? std::atoi(argv[2]) : 3000;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        std::fprintf(stderr, "usage: tmm_bench [width height]\n");
        return 2;
    }
    // Tiles of the picture: 128 x 128 RGB tiles and 256 x 192 mask tiles, 48 KB each.
    long tiles = long((width + 127) / 128) * ((height + 127) / 128) + long((width + 255) / 256) * ((height + 191) / 192);
    long pictureKB = tiles * 48;
    auto within = uint16_t(std::min(65535L, pictureKB + 48));
    auto quarter = uint16_t(std::min(65535L, pictureKB / 4));
    bench::LoadReport load;
    std::printf("%d x %d RGB with mask: %ld tiles, %ld KB; write then read, band by band; RSS +: peak resident\n"
                "growth over the process before the picture (includes two band buffers of %ld KB each)\n",
                width, height, tiles, pictureKB, long(width) * kBand * 4 / 1024);
    for (ChannelMask mask : {ChannelMask(0x87), ChannelMask(0x07)}) {
        const bool masked = mask == 0x87;
        for (uint16_t budget : {within, quarter, uint16_t(3072)}) {
            std::string name = std::string(masked ? "RGB+mask" : "RGB") + ", " + std::to_string(budget) + " KB";
            Compare(name.c_str(), width, height, budget, mask);
        }
    }
    return 0;
}
