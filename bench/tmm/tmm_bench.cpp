// Times writing and reading a picture through a tile-memory image and through
// memory images with the same planes, like with like: RGB with its mask (four
// bytes a pixel) against an RGB and a gray memory image holding colour and
// mask, and RGB alone against an RGB memory image. Each runs in its own process
// so that the peak resident memory of each is its own. Budgets: the whole
// picture, a quarter of it (most tiles then live in the spill file), 3 MB.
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

#include "gqxmemoryimage.h"
#include "gqxtmmimage.h"
#include "tmmglue.h"

namespace {

constexpr int kBand = 128;
constexpr int kRepeats = 25;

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

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The memory side of "RGB with mask": an RGB and a gray memory image. A
// request of mask byte then colour bytes is split into the two planes and
// joined back, the work the tile image does inside.
class MemoryPlanes {
public:
    bool Create(int width, int height)
    {
        band_.resize(std::size_t(width) * 128 * 4);
        return colour_.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk &&
               mask_.Create(ModeGray, int16_t(width), int16_t(height), nullptr) == ImageOk;
    }
    int WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask, uint32_t flags, int32_t blend)
    {
        const int w = rect->Width(), h = rect->Height();
        uint8_t* colour = band_.data();
        uint8_t* mask = colour + std::size_t(w) * h * 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = buffer + std::size_t(y) * stride + 4 * x;
                mask[std::size_t(y) * w + x] = p[0];
                std::memcpy(colour + (std::size_t(y) * w + x) * 3, p + 1, 3);
            }
        int r = colour_.WriteRect(colour, w * 3, rect, ChannelsRGB, flags, blend);
        return r != ImageOk ? r : mask_.WriteRect(mask, w, rect, ChannelsGray, flags, blend);
    }
    int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask, uint32_t flags)
    {
        const int w = rect->Width(), h = rect->Height();
        uint8_t* colour = band_.data();
        uint8_t* mask = colour + std::size_t(w) * h * 3;
        int r = colour_.ReadRect(colour, w * 3, rect, ChannelsRGB, flags);
        if (r != ImageOk || (r = mask_.ReadRect(mask, w, rect, ChannelsGray, flags)) != ImageOk)
            return r;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = buffer + std::size_t(y) * stride + 4 * x;
                p[0] = mask[std::size_t(y) * w + x];
                std::memcpy(p + 1, colour + (std::size_t(y) * w + x) * 3, 3);
            }
        return ImageOk;
    }

private:
    GQXMemoryImage colour_, mask_;
    std::vector<uint8_t> band_;
};

// Writes the whole picture band by band, then reads it back and checks it.
template <typename Image>
Result Run(Image& image, int width, int height, ChannelMask mask)
{
    const int bytes = mask == 0x87 ? 4 : 3;
    std::vector<uint8_t> band(std::size_t(width) * kBand * bytes);
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = uint8_t(i * 7 + (i >> 9));
    Result result{1e300, 1e300, 0, 0, true};
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        auto start = std::chrono::steady_clock::now();
        for (int top = 0; top < height; top += kBand) {
            GQRect rect{0, int16_t(top), int16_t(width), int16_t(std::min(top + kBand, height))};
            band[0] = uint8_t(top);
            if (image.WriteRect(band.data(), width * bytes, &rect, mask, 1, 0) != ImageOk)
                result.exact = false;
        }
        result.writeMs = std::min(result.writeMs, Ms(start));
        std::vector<uint8_t> back(band.size());
        start = std::chrono::steady_clock::now();
        for (int top = 0; top < height; top += kBand) {
            GQRect rect{0, int16_t(top), int16_t(width), int16_t(std::min(top + kBand, height))};
            if (image.ReadRect(back.data(), width * bytes, &rect, mask, 1) != ImageOk)
                result.exact = false;
        }
        result.readMs = std::min(result.readMs, Ms(start));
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

void Report(const char* name, const Result& r, const Result& memory)
{
    double total = r.writeMs + r.readMs, memoryTotal = memory.writeMs + memory.readMs;
    std::printf("%-34s write %6.1f ms  read %6.1f ms  RSS +%6ld KB  %s  ratio %.2f (write %.2f, read %.2f)\n",
                name, r.writeMs, r.readMs, r.peakKB - r.startKB, r.exact ? "exact" : "MISMATCH", total / memoryTotal,
                r.writeMs / memory.writeMs, r.readMs / memory.readMs);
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
    std::printf("%d x %d RGB with mask: %ld tiles, %ld KB; best of %d; RSS +: peak resident growth over the\n"
                "process before the picture (includes two band buffers of %ld KB each)\n",
                width, height, tiles, pictureKB, kRepeats, long(width) * kBand * 4 / 1024);

    for (ChannelMask mask : {ChannelMask(0x87), ChannelMask(0x07)}) {
        const bool masked = mask == 0x87;
        const Result memory = MemoryRun(width, height, mask);
        std::printf("%-34s write %6.1f ms  read %6.1f ms  RSS +%6ld KB  %s\n",
                    masked ? "memory images (RGB + gray mask)" : "memory image (RGB)", memory.writeMs,
                    memory.readMs, memory.peakKB - memory.startKB, memory.exact ? "exact" : "MISMATCH");
        for (uint16_t budget : {within, quarter, uint16_t(3072)}) {
            std::string name = "tile memory " + std::string(masked ? "RGB+mask" : "RGB") + ", " +
                               std::to_string(budget) + " KB";
            Report(name.c_str(), TmmRun(width, height, budget, mask), memory);
        }
    }
    return 0;
}
