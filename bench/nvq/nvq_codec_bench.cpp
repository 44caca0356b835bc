// Times the NVQ codec (storage method 3: standard Huffman tables, 4:2:0,
// accurate DCT, quality 75) against libjpeg-turbo on the same 4000 x 3000
// photograph-like pixels, in one run, two ways:
//   in process: our encoder from pixels in memory to bytes in memory, and our
//     decoder from those bytes into a picture buffer (kept from run to run,
//     and fresh each run), against tjbench's own in-memory figures for the
//     same pixels, quality, subsampling and DCT. tjbench keeps its buffer, so
//     the fresh-buffer line compares with tjbench plus what a fresh buffer of
//     that size costs on its own (map, first touch of every page, unmap),
//     measured here and shown with how much of it got huge pages;
//   whole processes: nvq_codec_tool streaming the PPM into a stream and the
//     stream into a PPM row by row, against cjpeg and djpeg doing the same.
// Both ways in pairs (bench/pairs.h): in process, one run of each of ours,
// then one tjbench call, alternately. Method 4 is timed in process for
// reference (medians).
//
//   nvq_codec_bench   (nvq_codec_tool must sit beside it)
#include "nvqbench.h"

#include <fstream>
#include <string>
#include <vector>

using namespace nvqbench;

namespace {

std::string Folder(const char* argv0)
{
    std::string self = argv0;
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

// Ms of one encode into out.data, whose room is kept from run to run (as
// tjbench keeps its buffer).
double EncodeInProcess(const std::vector<std::uint8_t>& pixels, int method, MemoryIo& out)
{
    MethodParams params(method);
    PictureSource source{{PictureSourceProc}, pixels.data(), std::size_t(kWidth) * 3};
    JpImageDesc desc{3, kWidth * 3, 3, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, nullptr};
    out.data.reserve(pixels.size() / 4);
    return bench::TimeMs([&] {
        out.data.clear();
        return JP_CompressExt(&source.src, &desc, &params.encode, &out.io, nullptr, nullptr) != 0;
    });
}

// Ms of one decode, into the kept sink or a fresh one.
double DecodeInProcess(MemoryIo& in, int method, PictureSink* kept)
{
    MethodParams params(method);
    return bench::TimeMs([&] {
        PictureSink fresh(false);
        in.at = 0;
        return JP_DeCompressExt(kept ? &kept->sink : &fresh.sink, &in.io, &params.decode, nullptr, nullptr) != 0;
    });
}

// KB of huge pages backing the mapping that holds `address` (/proc/self/smaps).
long HugePageKb(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' '))
            inside = from <= at && at < to;
        else if (inside && line.rfind("AnonHugePages:", 0) == 0)
            return std::atol(line.c_str() + 14);
    }
    return 0;
}

// What a fresh picture buffer costs without any decoding: allocated (by
// `allocate`), every page touched once, freed. Also the KB of it that huge
// pages held.
template <typename Allocate, typename Free>
double FreshBufferMs(std::size_t bytes, long& hugeKb, Allocate allocate, Free free)
{
    return bench::TimeMs([&] {
        auto* block = static_cast<volatile std::uint8_t*>(allocate(bytes));
        if (!block)
            return false;
        for (std::size_t at = 0; at < bytes; at += 4096)
            block[at] = 1;
        auto* plain = const_cast<std::uint8_t*>(block);
        hugeKb = HugePageKb(plain);
        free(plain);
        return true;
    });
}

// tjbench's in-memory ms for the picture: compression and decompression.
bool TjBench(const std::string& ppm, double& encode, double& decode)
{
    const std::string command = "tjbench " + ppm +
                                " 75 -rgb -subsamp 420 -accuratedct -nowrite -quiet -benchtime 1 -warmup 0.5 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[512];
    double compMp = 0, decompMp = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        char format[16], tag[16], subsamp[16];
        int quality, width, height;
        double ratio;
        if (std::sscanf(line, "%15s %15s %15s %d %d %d %lf %lf %lf", format, tag, subsamp, &quality, &width, &height,
                        &compMp, &ratio, &decompMp) == 9)
            break;
    }
    const bool ok = ::pclose(pipe) == 0 && compMp > 0 && decompMp > 0;
    const double megapixels = double(kWidth) * kHeight / 1e6;
    encode = ok ? 1000 * megapixels / compMp : 0;
    decode = ok ? 1000 * megapixels / decompMp : 0;
    return ok;
}

} // namespace

int main(int, char** argv)
{
    TempFolder folder("nvqbench");
    if (folder.path.empty())
        return 1;
    const std::string dir = folder.path, tool = Folder(argv[0]) + "/nvq_codec_tool";
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 3);
    PaintPhoto(pixels.data(), std::size_t(kWidth) * 3);
    if (!bench::WritePpm(dir + "/in.ppm", kWidth, kHeight, pixels.data()))
        return 1;
    bench::LoadReport load;
    MemoryIo m3{{MemoryProc}, {}}, m4{{MemoryProc}, {}};
    PictureSink kept(true);
    const std::size_t pictureBytes = pixels.size();
    // In process: one run of each of ours, then one tjbench call, which
    // reports both of its figures.
    bench::PairSeries encode, decodeKept, decodeFresh;
    std::vector<double> freshBuffers, mallocBuffers;
    long hugeKb = 0, mallocHugeKb = 0;
    for (int i = 0; i <= bench::kPairs; ++i) {
        const double e = EncodeInProcess(pixels, 3, m3);
        const double dk = DecodeInProcess(m3, 3, &kept);
        // The buffer as the decoder's sink gets it, and, for reference, as plain
        // malloc gets it (4 KB pages unless the system gives huge pages to all).
        // Whichever of the fresh decode and the fresh buffer runs second finds
        // the pages the first just freed, which costs far less than pages the
        // kernel has to find and clear: they take turns.
        double df = 0, fb = 0;
        if (i % 2) {
            df = DecodeInProcess(m3, 3, nullptr);
            fb = FreshBufferMs(pictureBytes, hugeKb, platform::Allocate, platform::Release);
        } else {
            fb = FreshBufferMs(pictureBytes, hugeKb, platform::Allocate, platform::Release);
            df = DecodeInProcess(m3, 3, nullptr);
        }
        mallocBuffers.push_back(FreshBufferMs(pictureBytes, mallocHugeKb, std::malloc, std::free));
        double tjEncode = 0, tjDecode = 0;
        if (!TjBench(dir + "/in.ppm", tjEncode, tjDecode)) {
            std::fprintf(stderr, "tjbench failed (scripts/install-deps --bench installs libjpeg-turbo-progs)\n");
            return 1;
        }
        if (i == 0) // the warm-up
            continue;
        freshBuffers.push_back(fb);
        encode.Add(e, tjEncode);
        decodeKept.Add(dk, tjDecode);
        decodeFresh.Add(df, tjDecode + fb);
    }
    const bench::Paired encodeProcess =
        bench::Pair([&] { return Run(tool + " encode " + dir + "/in.ppm " + dir + "/m3.nvqs"); },
                    [&] { return Run("cjpeg -quality 75 -outfile " + dir + "/peer.jpg " + dir + "/in.ppm"); });
    const bench::Paired decodeProcess =
        bench::Pair([&] { return Run(tool + " decode " + dir + "/m3.nvqs " + dir + "/ours.ppm"); },
                    [&] { return Run("djpeg -pnm -outfile " + dir + "/peer.ppm " + dir + "/peer.jpg"); });
    std::vector<double> m4Encode, m4Decode;
    for (int i = 0; i < bench::kPairs; ++i) {
        m4Encode.push_back(EncodeInProcess(pixels, 4, m4));
        m4Decode.push_back(DecodeInProcess(m4, 4, &kept));
    }

    std::printf("%d x %d picture, method 3 (quality 75, 4:2:0)\n", kWidth, kHeight);
    std::printf("in process (memory to memory; tjbench's own timing):\n");
    bench::Report("encode", "tjbench", encode.Result(), 1.10);
    bench::Report("decode, kept buffer", "tjbench", decodeKept.Result(), 1.10);
    bench::Report("decode, fresh buffer", "tjbench + fresh buffer", decodeFresh.Result(), 1.10);
    std::printf("  (tjbench keeps its buffer. A fresh %.1f MB buffer alone, mapped, touched and freed: %.2f ms with %ld MB "
                "on huge pages; from malloc %.2f ms with %ld MB on huge pages)\n",
                pictureBytes / 1048576.0, bench::Median(freshBuffers), hugeKb / 1024, bench::Median(mallocBuffers),
                mallocHugeKb / 1024);
    std::printf("whole processes (start, read the file, code, write the file):\n");
    bench::Report("encode PPM -> stream", "cjpeg -quality 75", encodeProcess, 1.0);
    bench::Report("decode stream -> PPM", "djpeg -pnm", decodeProcess, 1.0);
    std::printf("method 4 in process (medians): encode %.1f ms   decode %.1f ms\n", bench::Median(m4Encode),
                bench::Median(m4Decode));
    return 0;
}
