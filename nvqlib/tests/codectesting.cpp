/*
 * Supplies codec tests with synthetic pictures, in-memory channels and recording callbacks, and
 * examines the streams that come out. Encode and Decode tie these together: a PictureSource feeds
 * rows to the codec, a StringIo carries the bytes, and a PictureSink collects the decoded rows.
 * The callbacks log what the codec asks for and can refuse or cut short on demand, which lets a
 * test provoke failures. ReadFacts and SegmentsOf look at a stream independently of that codec,
 * through libjpeg and by scanning bytes.
 */
#include "codectesting.h"

#include "libjpeg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace codectest {

Picture MakePicture(int width, int height, int components)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.components = components;
    // Rounds each row up to a multiple of 4 bytes: 5 pixels of 3 components take 15 bytes and get
    // a stride of 16.
    p.stride = (std::size_t(width) * components + 3) / 4 * 4;
    p.bytes.assign(p.stride * height, 0);
    return p;
}

Picture PhotoLike(int width, int height, unsigned seed)
{
    Picture p = MakePicture(width, height);
    unsigned state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, so a given seed and size produce the same
            // noise in every run.
            state = state * 1103515245u + 12345u;
            // Noise from -4 to 4, shared by the pixel's three channels, so it shifts brightness
            // more than colour.
            int n = int((state >> 16) % 9) - 4;
            std::uint8_t* px = p.Row(y) + 3 * x;
            // At width 100, column 50 gives 60 + 60 = 120 before noise; the next channel rises
            // down the picture and the third waves along the diagonal.
            px[0] = std::uint8_t(std::clamp(60 + 120 * x / std::max(1, width) + n, 0, 255));
            px[1] = std::uint8_t(std::clamp(40 + 150 * y / std::max(1, height) + n, 0, 255));
            px[2] = std::uint8_t(std::clamp(128 + int(60 * std::sin((x + y) / 9.0)) + n, 0, 255));
        }
    }
    return p;
}

Picture Flat(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    Picture p = MakePicture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.Row(y)[3 * x] = b;
            p.Row(y)[3 * x + 1] = g;
            p.Row(y)[3 * x + 2] = r;
        }
    return p;
}

// Compares the pixels of a with the same positions in b, leaving out row padding, so b must be at
// least as large and have the same components.
double Psnr(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < a.width * a.components; ++i) {
            double d = double(a.Row(y)[i]) - double(b.Row(y)[i]);
            sum += d * d;
        }
    double mse = sum / (double(a.width) * a.height * a.components);
    // 65025 is 255 squared. Identical pictures would divide by zero and give 99 instead; a
    // difference of 1 in every byte gives about 48.1.
    return mse == 0 ? 99 : 10 * std::log10(65025 / mse);
}

namespace {

// *length carries the wanted count in and the actual count out. A short transfer still answers 1,
// so the caller can notice it only by the length.
int StringIoProc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    auto* s = reinterpret_cast<StringIo*>(self);
    switch (op) {
    case kJpIoRead: {
        s->readsAsked.push_back(*length);
        // The inner minimum keeps the subtraction from wrapping when a test sets the position past
        // the end: 10 bytes of data at position 12 leave 0.
        std::size_t n = std::min<std::size_t>({*length, s->readPiece,
                                               s->data.size() - std::min(s->position, s->data.size())});
        std::memcpy(buffer, s->data.data() + s->position, n);
        s->position += n;
        *length = std::uint32_t(n);
        return 1;
    }
    case kJpIoWrite: {
        s->writes.push_back(*length);
        // The limit counts the whole string, not one write: with a limit of 100 and 90 bytes held,
        // a write of 20 stores 10.
        std::size_t room = s->failWritesAfter > s->data.size() ? s->failWritesAfter - s->data.size() : 0;
        std::size_t n = std::min<std::size_t>(*length, room);
        s->data.append(static_cast<const char*>(buffer), n);
        *length = std::uint32_t(n);
        return 1;
    }
    default:
        return 0;
    }
}

int SourceProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* s = reinterpret_cast<PictureSource*>(self);
    // Logged before any refusal, so a refused operation still appears in the list.
    s->ops.push_back(op);
    if (op == s->refuseOp)
        return 0;
    if (op == kJpRowSource) {
        // Counts rows handed out so far: 0 refuses the very first, and a negative value turns the
        // limit off.
        if (s->refuseRowsAfter >= 0 && s->rowsGiven >= s->refuseRowsAfter)
            return 0;
        ++s->rowsGiven;
        band->stride = std::int32_t(s->picture->stride);
        *row = s->picture->Row(band->top) + 3 * band->left;
        return 1;
    }
    if (op == kJpRowChanged && band->buffer) {
        // Takes a copy row by row, since the band's stride can differ from the padded stride of a
        // new Picture.
        Picture shown = MakePicture(band->width, band->height);
        for (int y = 0; y < band->height; ++y)
            std::memcpy(shown.Row(y), band->buffer + y * band->stride, std::size_t(band->width) * 3);
        s->shown.push_back(std::move(shown));
    }
    return 1;
}

int SinkProc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* s = reinterpret_cast<PictureSink*>(self);
    s->ops.push_back(op);
    if (op == kJpRowStart) {
        if (s->refuseStart)
            return 0;
        // Sized from the announced shape before any row is asked for; later rows are decoded
        // straight into this memory.
        s->picture = MakePicture(band->width, band->height, band->components);
        return 1;
    }
    if (op == kJpRowSink) {
        // The number of rows already logged serves as the counter, so a refused row is not added
        // to rowsAsked.
        if (s->refuseRowsAfter >= 0 && int(s->rowsAsked.size()) >= s->refuseRowsAfter)
            return 0;
        s->rowsAsked.push_back(band->top);
        *row = s->picture.Row(band->top);
        return 1;
    }
    return 1;
}

} // namespace

StringIo::StringIo() : io{StringIoProc} {}
StringIo::StringIo(std::string content) : io{StringIoProc}, data(std::move(content)) {}

// Keeps only a pointer, so the picture must outlive the source.
PictureSource::PictureSource(Picture& p) : src{SourceProc}, picture(&p) {}

PictureSink::PictureSink() : sink{SinkProc} {}

int Progress::Proc(std::uint32_t done, std::uint32_t total, void* user)
{
    // Reports with any other total are dropped, which keeps the list on a single scale.
    if (total == 100)
        static_cast<Progress*>(user)->reports.push_back(done);
    return 0;
}

JpImageDesc DescOf(const Picture& picture)
{
    // Zeroing leaves left, top and the buffer empty, so the rectangle starts at the origin and the
    // rows come from the source callback.
    JpImageDesc d{};
    d.components = 3;
    d.stride = std::int32_t(picture.stride);
    d.pixelSize = 3;
    d.sampleSize = 1;
    d.width = d.right = std::uint16_t(picture.width);
    d.height = d.bottom = std::uint16_t(picture.height);
    return d;
}

JpEncodeParams EncodeParams(int* qualities, int scheme, int tableSet, int entropy, bool header)
{
    // Stores the qualities pointer without copying the values, so the caller's array must last
    // until encoding is done.
    JpEncodeParams p{};
    p.qualities = qualities;
    p.tableSet = tableSet;
    p.scheme = scheme;
    p.entropy = entropy;
    p.writeHeader = header;
    return p;
}

int EncodeWith(PictureSource& source, JpEncodeParams& params, StringIo& out, bool wrapped)
{
    JpImageDesc desc = DescOf(*source.picture);
    return wrapped ? JP_CompressExt(&source.src, &desc, &params, &out.io, nullptr, nullptr)
                   : JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, nullptr);
}

// Takes the picture by value because the codec receives writable row pointers; whatever it does to
// the rows stays in this copy.
std::string Encode(Picture picture, JpEncodeParams params, bool wrapped, int* result)
{
    PictureSource source(picture);
    StringIo out;
    int r = EncodeWith(source, params, out, wrapped);
    if (result)
        *result = r;
    // Bytes written before a failure are thrown away; use EncodeWith to look at them.
    return r ? out.data : std::string();
}

Picture Decode(const std::string& stream, bool readHeader, int scheme, int sharpen, int* result)
{
    StringIo in(stream);
    PictureSink sink;
    JpDecodeParams params{nullptr, sharpen, readHeader, scheme};
    int r = JP_DeCompressExt(&sink.sink, &in.io, &params, nullptr, nullptr);
    if (result)
        *result = r;
    // After a failure this may be empty or partly filled, so tests of bad streams should check
    // *result.
    return sink.picture;
}

StreamFacts ReadFacts(const std::string& stream)
{
    StreamFacts facts;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, so the stream needs a header
    // libjpeg can read.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
    // Reads up to the first scan and decodes no pixels, which is enough for sizes, sampling,
    // tables and coding mode.
    jpeg_read_header(&cinfo, TRUE);
    facts.width = int(cinfo.image_width);
    facts.height = int(cinfo.image_height);
    facts.h0 = cinfo.comp_info[0].h_samp_factor;
    facts.v0 = cinfo.comp_info[0].v_samp_factor;
    for (int i = 0; i < 64; ++i)
        facts.luminance.push_back(cinfo.quant_tbl_ptrs[cinfo.comp_info[0].quant_tbl_no]->quantval[i]);
    facts.arithmetic = cinfo.arith_code;
    facts.progressive = cinfo.progressive_mode;
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

std::vector<Segment> SegmentsOf(const std::string& s)
{
    std::vector<Segment> result;
    std::size_t i = 0;
    while (i + 1 < s.size()) {
        // Moves on one byte unless a marker starts here: FF 00 is a data byte FF escaped inside a
        // scan, and FF FF is fill before a marker.
        if (std::uint8_t(s[i]) != 0xFF || std::uint8_t(s[i + 1]) == 0 || std::uint8_t(s[i + 1]) == 0xFF) {
            ++i;
            continue;
        }
        std::uint8_t code = std::uint8_t(s[i + 1]);
        std::size_t size = 2;
        // These codes, among them the start, end and restart markers, have no length field.
        bool standalone = code == 0x01 || (code >= 0xD0 && code <= 0xD9);
        // The big-endian length counts its own two bytes but not the marker: FF DB 00 43 gives 2 +
        // 67 = 69. If the string ends before the length, the size stays 2.
        if (!standalone && i + 3 < s.size())
            size += (std::size_t(std::uint8_t(s[i + 2])) << 8 | std::uint8_t(s[i + 3]));
        result.push_back({code, i, size});
        // Jumps over the payload, so FF bytes within it are not taken for markers. After a scan
        // header this lands in the coded data, which is then searched byte by byte.
        i += size;
    }
    return result;
}

} // namespace codectest
