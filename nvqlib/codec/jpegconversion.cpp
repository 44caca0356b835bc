// Conversion between NVQ image streams and standard JPEG files.
#include "codecpair.h"
#include "exportguard.h"
#include "jpcodec.h"
#include "markerscheme.h"
#include "markertranslator.h"
#include "memoryjpio.h"

#include "platform/files/fileio.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <vector>

using namespace nvq;

namespace {

struct ReleaseBlock {
    void operator()(std::uint8_t* block) const { platform::Release(block); }
};
using Block = std::unique_ptr<std::uint8_t, ReleaseBlock>;

bool ReadAll(JpIo* in, std::vector<std::uint8_t>& bytes)
{
    std::uint8_t buffer[4096];
    for (;;) {
        std::uint32_t length = sizeof buffer;
        if (!in->proc(in, kJpIoRead, buffer, &length) || length == 0)
            return true;
        bytes.insert(bytes.end(), buffer, buffer + std::min<std::uint32_t>(length, sizeof buffer));
    }
}

// Decodes the stream and encodes its rows bottom row first, red and blue in
// their standard places, with the stream's own quantisation tables and
// sampling, so the picture loses as little as a second encode can.
int Reencode(JpIo* out, JpIo* in, int scheme, int key)
{
    MarkerCodes codes, standard;
    if (!SetMarkerScheme(scheme, key, codes) || !SetMarkerScheme(kSchemeStandard, 0, standard))
        return 0;
    // From here to the end nothing has a destructor: the error manager jumps back here.
    CodecPair pair;
    InitCodecPair(pair);
    if (setjmp(pair.errors.recovery)) {
        DestroyCodecPair(pair);
        return 0;
    }
    CreateCodecPair(pair, in, codes, scheme, out, standard);
    jpeg_decompress_struct& src = pair.src;
    jpeg_compress_struct& dst = pair.dst;
    jpeg_read_header(&src, TRUE);
    jpeg_start_decompress(&src);
    const int components = src.output_components;
    const JDIMENSION rowBytes = src.output_width * components;
    // The whole picture is held to be written bottom row first; its memory is limited like the decoder's.
    if (std::uint64_t(rowBytes) * src.output_height > std::uint64_t(kMaxCodecWorkMemory))
        ERREXIT(&src, JERR_OUT_OF_MEMORY);
    JSAMPARRAY rows = src.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&src), JPOOL_IMAGE, rowBytes,
                                            src.output_height);
    while (src.output_scanline < src.output_height)
        jpeg_read_scanlines(&src, rows + src.output_scanline, src.output_height - src.output_scanline);

    dst.image_width = src.output_width;
    dst.image_height = src.output_height;
    dst.input_components = components;
    dst.in_color_space = components == 3 ? JCS_RGB : components == 1 ? JCS_GRAYSCALE : src.out_color_space;
    jpeg_set_defaults(&dst);
    for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
        if (!src.quant_tbl_ptrs[t])
            continue;
        if (!dst.quant_tbl_ptrs[t])
            dst.quant_tbl_ptrs[t] = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&dst));
        // A damaged stream may declare zero steps: the encoder divides by them.
        for (int k = 0; k < DCTSIZE2; ++k)
            dst.quant_tbl_ptrs[t]->quantval[k] = std::max<UINT16>(1, src.quant_tbl_ptrs[t]->quantval[k]);
        dst.quant_tbl_ptrs[t]->sent_table = FALSE;
    }
    for (int ci = 0; ci < dst.num_components && ci < src.num_components; ++ci) {
        dst.comp_info[ci].h_samp_factor = src.comp_info[ci].h_samp_factor;
        dst.comp_info[ci].v_samp_factor = src.comp_info[ci].v_samp_factor;
        dst.comp_info[ci].quant_tbl_no = src.comp_info[ci].quant_tbl_no;
    }
    if (src.saw_JFIF_marker) {
        dst.density_unit = src.density_unit;
        dst.X_density = src.X_density;
        dst.Y_density = src.Y_density;
    }
    dst.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&dst, TRUE);
    for (JDIMENSION y = src.output_height; y-- > 0;) {
        JSAMPROW row = rows[y];
        if (components == 3)
            for (JDIMENSION x = 0; x < rowBytes; x += 3)
                std::swap(row[x], row[x + 2]);
        jpeg_write_scanlines(&dst, &row, 1);
    }
    jpeg_finish_compress(&dst);
    jpeg_finish_decompress(&src);
    DestroyCodecPair(pair);
    return 1;
}

// The offset of the first marker of the scheme's SOI code; the size when there is none.
std::size_t StreamStart(const std::vector<std::uint8_t>& bytes, std::uint8_t soi)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == soi)
            return i;
    return bytes.size();
}

// Width and height of the last frame header before the first scan of a standard JPEG.
bool ScanJpegFrameHeader(std::span<const std::uint8_t> b, int& width, int& height)
{
    std::size_t i = 2;
    if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    for (;;) {
        if (i >= b.size() || b[i] != 0xFF)
            return false; // garbage between segments, or the end
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        if (i >= b.size())
            return false;
        std::uint8_t code = b[i++];
        if (code == 0xDA || code == 0xD9)
            return true;
        if (i + 2 > b.size())
            return false;
        std::size_t length = std::size_t(b[i]) << 8 | b[i + 1];
        if (length < 2 || i + length > b.size())
            return false;
        bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            if (length < 8 || length != 8 + 3 * std::size_t(b[i + 7]))
                return false;
            height = b[i + 3] << 8 | b[i + 4];
            width = b[i + 5] << 8 | b[i + 6];
        }
        i += length;
    }
}

// The whole JPEG file at path, read through the opening rule for picture
// files into a block of the platform's allocator (null when it cannot be read).
Block ReadJpegFile(const char* path, std::size_t& size)
{
    int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    Block bytes;
    if (::fstat(fd, &st) == 0) {
        size = static_cast<std::size_t>(st.st_size);
        // One byte more, so that an empty file has a block too.
        bytes.reset(static_cast<std::uint8_t*>(platform::Allocate(size + 1)));
        if (bytes && platform::ReadFully(fd, bytes.get(), size) != static_cast<std::int64_t>(size))
            bytes.reset();
    }
    // A failing close makes the result 0.
    if (!platform::CloseFile(fd))
        bytes.reset();
    return bytes;
}

int ConvertNvqToJpeg(JpIo* out, JpIo* in, int scheme)
{
    if (!out || !in)
        return 0;
    std::vector<std::uint8_t> bytes;
    ReadAll(in, bytes);
    std::size_t start = 0;
    int key = 0;
    if (scheme == kSchemeFour) {
        if (bytes.size() < 16)
            return 0;
        scheme = bytes[12];
        key = bytes[15];
        start = 16;
    }
    MarkerCodes codes;
    if (!SetMarkerScheme(scheme, key, codes))
        return 0;
    if (scheme != kSchemeFour)
        start = StreamStart(bytes, codes.fromStandard[0xD8]);
    MemoryJpIo reader = MakeMemoryJpIo(bytes.data() + start, bytes.size() - start);
    return Reencode(out, &reader.io, scheme, key);
}

} // namespace

extern "C" NVQ_API int JP_ConvertNVQFormatToJPG(JpIo* out, JpIo* in, int scheme, int, int)
{
    return Guarded(0, [&] { return ConvertNvqToJpeg(out, in, scheme); });
}

extern "C" NVQ_API int JP_ConvertJPGFormatToNVQ(const char* path, int* width, int* height, std::FILE** stream)
{
    std::FILE* temp = path ? std::tmpfile() : nullptr;
    if (!temp)
        return 0;
    int w = 0, h = 0, result = 0;
    try {
        std::size_t size = 0;
        Block bytes = ReadJpegFile(path, size);
        if (!bytes) {
            std::fclose(temp);
            return 0;
        }
        result = ScanJpegFrameHeader({bytes.get(), size}, w, h) ? 1 : 0;
        if (result) {
            MarkerCodes two;
            SetMarkerScheme(kSchemeTwo, 0, two);
            MarkerTranslator translator(two, MarkerTranslator::kFromStandard);
            translator.Translate(bytes.get(), size);
            result = std::fwrite(bytes.get(), 1, size, temp) == size;
            std::rewind(temp);
        }
    } catch (...) {
        // Nothing leaves the library: an allocation failure is a failed conversion.
        std::fclose(temp);
        return 0;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (stream)
        *stream = temp;
    else
        std::fclose(temp);
    return result;
}
