// Decoding an NVQ image stream into the caller's rows.
#include "codecerror.h"
#include "exportguard.h"
#include "jpcodec.h"
#include "jpiosource.h"
#include "markerscheme.h"
#include "sharpen.h"
#include "standardhuffman.h"
#include "streamheader.h"
#include "streamlength.h"

#include <cstring>

using namespace nvq;

namespace {

// Progress after each row, and a final 100 when the last report was not 100.
struct ProgressReporter {
    NvqProgressProc proc;
    void* user;
    int last;

    void Rows(JDIMENSION done, JDIMENSION total)
    {
        if (!proc)
            return;
        last = static_cast<int>(100.0 * done / total);
        proc(static_cast<std::uint32_t>(last), 100, user);
    }
    void Finish()
    {
        if (proc && last != 100)
            proc(100, 100, user);
    }
};

JpImageDesc RowBand(const jpeg_decompress_struct& cinfo, int top)
{
    JpImageDesc band{};
    band.components = cinfo.output_components;
    band.stride = 0;
    band.pixelSize = cinfo.output_components;
    band.sampleSize = 1;
    band.width = static_cast<std::uint16_t>(cinfo.output_width);
    band.height = static_cast<std::uint16_t>(cinfo.output_height);
    band.left = 0;
    band.top = static_cast<std::uint16_t>(top);
    band.right = band.width;
    band.bottom = static_cast<std::uint16_t>(top + 1);
    return band;
}

std::uint8_t* AskRow(JpRowSink* sink, const jpeg_decompress_struct& cinfo, int top)
{
    JpImageDesc band = RowBand(cinfo, top);
    std::uint8_t* row = nullptr;
    if (!sink->proc(sink, &band, &row, kJpRowSink))
        return nullptr;
    return row;
}

// A Huffman-coded stream whose data ends before its picture does (a damaged
// or cut file, or one announcing more rows than it holds): once the decoder
// has met the end (a cut stream is completed with one, see jpiosource.h), no
// data can come for the rest of the picture, and the library decodes every
// block after it to mid-grey in every channel. Decoding goes on four block
// rows past the row being delivered when the end is met: the decoder reads up
// to one block row ahead, the block row after the end still holds what the
// last bits give, and the colour upsampling carries that one row further.
// Every row after that is filled with mid-grey instead of being decoded.
// Not for arithmetic coding: its encoder leaves out the zero bytes that end a
// stream, and the decoder rightly decodes the last rows from the zeros it
// supplies in their place. Not for multi-scan streams either: they are read
// whole before their first row, and each row holds what the scans gave.
class EarlyEnd {
public:
    static constexpr std::uint8_t kMissingRowValue = 128;

    explicit EarlyEnd(j_decompress_ptr cinfo)
        // The decoder never scales, so a block row is 8 rows of the smallest sampling.
        : cinfo_(cinfo), rowGroup_(JDIMENSION(cinfo->max_v_samp_factor) * DCTSIZE),
          applies_(!cinfo->arith_code && !jpeg_has_multiple_scans(cinfo))
    {
    }

    // Whether the rows still to come are to be filled.
    bool Reached()
    {
        if (!applies_ || cinfo_->unread_marker != JPEG_EOI)
            return false;
        if (stopAt_ == 0)
            stopAt_ = (cinfo_->output_scanline / rowGroup_ + 4) * rowGroup_;
        return cinfo_->output_scanline >= stopAt_;
    }

    // Fills the rows from `top` to the end; false when the sink refuses one.
    bool FillFrom(JDIMENSION top, JpRowSink* sink, ProgressReporter& progress) const
    {
        const std::size_t bytes = std::size_t(cinfo_->output_width) * std::size_t(cinfo_->output_components);
        for (JDIMENSION y = top; y < cinfo_->output_height; ++y) {
            std::uint8_t* row = AskRow(sink, *cinfo_, static_cast<int>(y));
            if (!row)
                return false;
            std::memset(row, kMissingRowValue, bytes);
        }
        progress.Rows(cinfo_->output_height, cinfo_->output_height);
        return true;
    }

private:
    j_decompress_ptr cinfo_;
    JDIMENSION rowGroup_;
    bool applies_;
    JDIMENSION stopAt_ = 0;
};

// Rows straight from the library into the sink. False when stopped early.
bool DecodeRows(j_decompress_ptr cinfo, JpRowSink* sink, void* user, JpAbortProc abort, ProgressReporter& progress)
{
    EarlyEnd end(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (end.Reached())
            return end.FillFrom(cinfo->output_scanline, sink, progress);
        std::uint8_t* row = AskRow(sink, *cinfo, static_cast<int>(cinfo->output_scanline));
        if (!row)
            return false;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(cinfo, rows, 1);
        if (abort && abort(user))
            return false;
        progress.Rows(cinfo->output_scanline, cinfo->output_height);
    }
    return true;
}

// The sharpening post-pass: three work rows, each output row filtered around
// the same stream row, the first with itself above and the last with itself below.
bool DecodeRowsSharpened(j_decompress_ptr cinfo, JpRowSink* sink, void* user, JpAbortProc abort,
                         ProgressReporter& progress, const SharpenKernel& kernel)
{
    const int width = static_cast<int>(cinfo->output_width);
    JSAMPARRAY work = cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(WorkRowBytes(width)), 3);
    std::uint8_t* upper = work[0] + 3;
    std::uint8_t* middle = work[1] + 3;
    std::uint8_t* lower = work[2] + 3;
    JSAMPROW target[1] = {middle};
    jpeg_read_scanlines(cinfo, target, 1);
    PadMargins(middle, width);
    std::memcpy(upper - 3, middle - 3, WorkRowBytes(width));
    EarlyEnd end(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        // Grey rows sharpen to the same grey.
        if (end.Reached())
            return end.FillFrom(cinfo->output_scanline - 1, sink, progress);
        std::uint8_t* out = AskRow(sink, *cinfo, static_cast<int>(cinfo->output_scanline) - 1);
        if (!out)
            return false;
        target[0] = lower;
        jpeg_read_scanlines(cinfo, target, 1);
        PadMargins(lower, width);
        if (abort && abort(user))
            return false;
        SharpenRows3x3(upper, middle, lower, out, width, kernel);
        std::uint8_t* reuse = upper;
        upper = middle;
        middle = lower;
        lower = reuse;
        progress.Rows(cinfo->output_scanline, cinfo->output_height);
    }
    std::uint8_t* out = AskRow(sink, *cinfo, static_cast<int>(cinfo->output_height) - 1);
    if (!out)
        return false;
    std::memcpy(lower - 3, middle - 3, WorkRowBytes(width));
    SharpenRows3x3(upper, middle, lower, out, width, kernel);
    return true;
}

int Decompress(JpRowSink* sink, JpIo* in, JpDecodeParams* params, JpAbortProc abort, NvqProgressProc progress)
{
    int key = 0; // no stream header: scheme 4 has no recorded key
    JpEncodeParams fields{};
    int qualities[3];
    if (params->readHeader)
        ReadStreamHeader(in, &fields, qualities, &key);
    // Set once, before the error manager's setjmp, so a jump back finds it as it was.
    const int scheme = params->readHeader ? fields.scheme : params->scheme;
    MarkerCodes codes;
    if (!SetMarkerScheme(scheme, key, codes))
        return 0;

    // From here to the end nothing has a destructor: the error manager jumps back here.
    jpeg_decompress_struct cinfo;
    CodecErrorManager errors;
    cinfo.err = InitCodecErrorManager(errors);
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxCodecWorkMemory;
    AttachJpIoSource(&cinfo, in, codes);
    if (scheme == kSchemeTwo)
        InstallStandardHuffmanTables(&cinfo);
    jpeg_read_header(&cinfo, TRUE);
    if (!JpIoSourceHolds(&cinfo, LeastStreamBytes(cinfo.image_width, cinfo.image_height))) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_calc_output_dimensions(&cinfo);

    JpImageDesc picture = RowBand(cinfo, 0);
    picture.left = picture.top = picture.right = picture.bottom = 0;
    // A sink that cannot hold the announced picture refuses it here.
    if (!sink->proc(sink, &picture, nullptr, kJpRowStart)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_start_decompress(&cinfo);

    ProgressReporter reporter{progress, params->user, -1};
    SharpenKernel kernel;
    // The filter works on three bytes a pixel: other streams are delivered as decoded.
    bool sharpen = cinfo.output_components == 3 && SharpenKernelFor(params->sharpen, kernel);
    bool complete = sharpen ? DecodeRowsSharpened(&cinfo, sink, params->user, abort, reporter, kernel)
                            : DecodeRows(&cinfo, sink, params->user, abort, reporter);
    if (!complete) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    reporter.Finish();
    // A stream that ended early has nothing more to read (its rows were filled).
    if (cinfo.output_scanline == cinfo.output_height)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

} // namespace

extern "C" NVQ_API int JP_DeCompressExt2(JpRowSink* sink, JpIo* in, JpDecodeParams* params, JpAbortProc abort,
                                         NvqProgressProc progress)
{
    return Guarded(0, [&] { return Decompress(sink, in, params, abort, progress); });
}

extern "C" NVQ_API int JP_DeCompressExt(JpRowSink* sink, JpIo* in, JpDecodeParams* params, JpAbortProc abort,
                                        NvqProgressProc progress)
{
    int result = JP_DeCompressExt2(sink, in, params, abort, progress);
    if (!sink->proc(sink, nullptr, nullptr, kJpRowEnd))
        return 0;
    return result;
}
