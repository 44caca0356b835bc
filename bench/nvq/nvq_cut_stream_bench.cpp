// A small file announcing a huge picture (its stream cut short): how long a
// decode takes now that it stops where the data ends, against libjpeg-turbo
// decoding every announced row of the same stream. Both sides run in this
// process on one thread, read the same standard JPEG stream from memory and
// write the same N x N x 3 bytes into a buffer allocated before timing. The
// picture object's whole read (GetBitsAndHeader on an NVQ file whose header
// and stream announce N x N: container read, allocation, decode) is timed as
// well, beside its floor: the first write of a fresh block of the picture's
// size, which any read that fills the picture pays. Usage: nvq_cut_stream_bench [N], N at most 65500 (default 30000).
#include "nvqbench.h"

#include "nvqlib/picture/nvqformat.h"

#include <jpeglib.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace nvqbench;

namespace {

constexpr int kRows = 16; // the rows the stream really holds

struct Pixels {
    JpRowSource src;
    JpRowSink sink;
    std::uint8_t* rows;
    std::size_t stride;
};

int SourceProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* p = reinterpret_cast<Pixels*>(self);
    if (op == kJpRowSource)
        *row = p->rows + std::size_t(band->top) * p->stride;
    return 1;
}

int SinkProc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* p = reinterpret_cast<Pixels*>(reinterpret_cast<char*>(self) - offsetof(Pixels, sink));
    if (op == kJpRowSink)
        *row = p->rows + std::size_t(band->top) * p->stride;
    return 1;
}

void Paint(std::uint8_t* rows, std::size_t stride, int width)
{
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < width * 3; ++x)
            rows[std::size_t(y) * stride + x] = std::uint8_t((x * 7 + y * 13) & 0xFF);
}

// Replaces the first big-endian 16-bit `from` directly followed by `after` with `to`.
void PatchHeight16(std::string& bytes, int from, int after, int to)
{
    const char pattern[] = {char(from >> 8), char(from), char(after >> 8), char(after)};
    std::size_t at = bytes.find(std::string(pattern, 4));
    if (at == std::string::npos) {
        std::fprintf(stderr, "no frame header\n");
        std::exit(1);
    }
    bytes[at] = char(to >> 8);
    bytes[at + 1] = char(to);
}

// A standard JPEG stream of kRows rows whose frame header announces n x n.
std::string CutStream(int n)
{
    std::vector<std::uint8_t> rows(std::size_t(n) * 3 * kRows);
    Paint(rows.data(), std::size_t(n) * 3, n);
    Pixels pixels{{SourceProc}, {SinkProc}, rows.data(), std::size_t(n) * 3};
    int q[3] = {75, 75, 75};
    JpEncodeParams params{};
    params.qualities = q;
    JpImageDesc desc{3, n * 3, 3, 1, std::uint16_t(n), kRows, 0, 0, std::uint16_t(n), kRows, nullptr};
    MemoryIo out{{MemoryProc}, {}};
    if (!JP_CompressExt2(&pixels.src, &desc, &params, &out.io, nullptr, nullptr))
        std::exit(1);
    PatchHeight16(out.data, kRows, n, n);
    return out.data;
}

// An NVQ file whose header record and stream announce n x n, holding kRows rows.
std::string CutPicture(int n, const std::string& folder)
{
    std::string path = folder + "/cut.nvq";
    BitmapInfo header{{40, n, kRows, 1, 24, 0, 0, 2835, 2835, 0, 0}, {}};
    std::vector<std::uint8_t> bits(DibStride(24, n) * kRows);
    Paint(bits.data(), DibStride(24, n), n);
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(&header, bits.data(), nullptr, nullptr, 3, 75, 0, 0);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, got);
    std::fclose(f);
    PatchHeight16(bytes, kRows, n, n); // the stream's frame header
    // The header record: width and height, little-endian 32 bits each.
    std::int32_t record[2] = {n, kRows};
    std::size_t at = bytes.find(std::string(reinterpret_cast<char*>(record), 8));
    if (at == std::string::npos)
        std::exit(1);
    std::memcpy(&bytes[at + 4], &n, 4);
    f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::printf("NVQ file: %zu bytes announcing %d x %d\n", bytes.size(), n, n);
    return path;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 30000;
    if (n < 64 || n > 65500)
        return 1;
    const std::string stream = CutStream(n);
    const std::size_t stride = std::size_t(n) * 3;
    std::vector<std::uint8_t> out(stride * std::size_t(n));
    std::memset(out.data(), 1, out.size()); // paged in before timing

    MemoryIo in{{MemoryProc}, stream};
    Pixels sink{{SourceProc}, {SinkProc}, out.data(), stride};
    JpDecodeParams params{nullptr, 0, 0, 0};
    auto start = std::chrono::steady_clock::now();
    int result = JP_DeCompressExt2(&sink.sink, &in.io, &params, nullptr, nullptr);
    const double ours = Seconds(start);

    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    errors.emit_message = [](j_common_ptr, int) {};
    start = std::chrono::steady_clock::now();
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + std::size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    const double every = Seconds(start);
    std::printf("stream of %zu bytes announcing %d x %d (result %d)\n", stream.size(), n, n, result);
    std::printf("decode, stopping at the end:  %8.3f s\n", ours);
    std::printf("libjpeg-turbo, every row:     %8.3f s   ratio %.4f\n", every, ours / every);
    out.clear();
    out.shrink_to_fit();

    start = std::chrono::steady_clock::now();
    {
        std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[stride * std::size_t(n)]);
        std::memset(fresh.get(), 128, stride * std::size_t(n));
        std::printf("first write of a fresh %zu-byte block: %.3f s (checksum %d)\n", stride * std::size_t(n),
                    Seconds(start), fresh[stride * std::size_t(n) / 2]);
    }

    TempFolder folder("nvqcut");
    std::string path = CutPicture(n, folder.path);
    start = std::chrono::steady_clock::now();
    CNvqFormat picture(path.c_str(), 0);
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    bool read = picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0);
    const double whole = Seconds(start);
    std::printf("GetBitsAndHeader (open, allocate, decode): %.3f s (%s)\n", whole, read ? "read" : "refused");
    if (read)
        CNvqFormat::Free(header);
    return 0;
}
