// Encoding the caller's rows into an NVQ image stream.
#include "codecerror.h"
#include "exportguard.h"
#include "jpcodec.h"
#include "jpiodestination.h"
#include "markerscheme.h"
#include "memorypicturesink.h"
#include "quantables.h"
#include "sharpen.h"
#include "sharpnessestimate.h"
#include "streamheader.h"
#include "tempfileio.h"

#include "platform/system/memory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace nvq;

namespace {

// PSNR (dB) that a trial encode at quality 85..98 must beat for the final encode to go one step lower.
const double kPsnrThresholdTable[14] = {30.4968, 30.7803, 31.0780, 31.4054, 31.6953, 32.0237, 32.4453,
                                        32.9298, 33.4019, 33.9930, 34.7500, 35.7096, 36.6892, 38.1223};

// Runs before any row is requested. The null tests come first because the later ones dereference
// desc, params and the qualities array, which must hold three entries.
bool ValidArguments(const JpRowSource* src, const JpImageDesc* desc, const JpEncodeParams* params, const JpIo* out)
{
    if (!src || !desc || !params || !out || !params->qualities)
        return false;
    // Three one-byte samples a pixel: the library reads rows as exactly that.
    if (desc->components != 3 || desc->pixelSize != 3 || desc->sampleSize != 1)
        return false;
    if (params->tableSet < 0 || params->tableSet > 2)
        return false;
    if (params->scheme != kSchemeStandard && params->scheme != kSchemeTwo && params->scheme != kSchemeFour)
        return false;
    for (int i = 0; i < 3; ++i)
        if (params->qualities[i] < 1 || params->qualities[i] > 100)
            return false;
    return true;
}

// The caller's whole picture (operation 1 for the band 0,0,width,height).
bool WholePicture(JpRowSource* src, const JpImageDesc* desc, PictureView& view)
{
    JpImageDesc band = *desc;
    band.left = band.top = 0;
    band.right = desc->width;
    band.bottom = desc->height;
    // The procedure is offered a positive stride, but band.stride is read back after the call, so
    // it may put its own value there, such as a negative one for bottom-up rows.
    band.stride = std::abs(desc->stride);
    std::uint8_t* row = nullptr;
    if (!src->proc(src, &band, &row, kJpRowSource) || !row)
        return false;
    view = PictureView{row, band.stride, desc->width, desc->height};
    return true;
}

// The sharpening pre-pass: the caller's picture filtered in place, row by row.
bool SharpenPicturePrePass(JpRowSource* src, const JpImageDesc* desc, int amount, void* user, JpAbortProc abort)
{
    SharpenKernel kernel;
    // An amount without a kernel means there is nothing to filter, which counts as success and
    // leaves the source uncalled.
    if (!SharpenKernelFor(amount, kernel))
        return true;
    PictureView view;
    if (desc->width == 0 || desc->height == 0 || !WholePicture(src, desc, view))
        return false;
    const int width = desc->width;
    const std::size_t rowBytes = WorkRowBytes(width);
    auto* work = static_cast<std::uint8_t*>(platform::Allocate(rowBytes * 3));
    if (!work)
        return false;
    // Each work row starts with a one-pixel margin of 3 bytes, so the row pointers sit 3 bytes in
    // and the 3x3 filter can read left of column 0. Whole-row copies therefore start at pointer -
    // 3.
    std::uint8_t* upper = work + 3;
    std::uint8_t* middle = upper + rowBytes;
    std::uint8_t* lower = middle + rowBytes;
    auto pixels = [&](int y) { return const_cast<std::uint8_t*>(view.row0 + y * view.stride); };
    std::memcpy(middle, pixels(0), std::size_t(width) * 3);
    PadMargins(middle, width);
    // The first row stands in for the missing row above it, and the last row likewise for the one
    // below.
    std::memcpy(upper - 3, middle - 3, rowBytes);
    for (int y = 0; y < desc->height; ++y) {
        if (y + 1 < desc->height) {
            // Row y + 1 is copied before row y is overwritten, so the filter reads unfiltered
            // neighbours although the picture is changed in place.
            std::memcpy(lower, pixels(y + 1), std::size_t(width) * 3);
            PadMargins(lower, width);
        } else {
            std::memcpy(lower - 3, middle - 3, rowBytes);
        }
        // Stopping here leaves the rows above y filtered and the rest as they were; the source is
        // still told below that its picture changed.
        if (abort && abort(user))
            break;
        SharpenRows3x3(upper, middle, lower, pixels(y), width, kernel);
        // Rotates the three buffers so that only one new row is copied per step; the old upper row
        // becomes the next lower one.
        std::uint8_t* reuse = upper;
        upper = middle;
        middle = lower;
        lower = reuse;
    }
    platform::Release(work);
    JpImageDesc band = *desc;
    band.left = band.top = 0;
    band.right = desc->width;
    band.bottom = desc->height;
    band.stride = static_cast<std::int32_t>(view.stride);
    band.buffer = pixels(0);
    std::uint8_t* row = band.buffer;
    src->proc(src, &band, &row, kJpRowChanged);
    return src->proc(src, &band, nullptr, kJpRowEnd) != 0;
}

// Peak signal-to-noise ratio over all samples, with 65025 = 255 * 255 as the peak. A mean squared
// error of 65.025 gives 10 * log10(1000) = 30 dB. A practically identical picture returns 0, which
// beats no threshold and so keeps the quality.
double MeasureTrialPsnr(const PictureView& original, const MemoryPictureSink& decoded)
{
    double sum = 0;
    for (int y = 0; y < original.height; ++y) {
        const std::uint8_t* a = original.row0 + y * original.stride;
        const std::uint8_t* b = decoded.pixels + y * decoded.stride;
        for (int i = 0; i < original.width * 3; ++i) {
            double d = double(a[i]) - double(b[i]);
            sum += d * d;
        }
    }
    double mse = sum / (double(original.height) * original.width * 3);
    return mse >= std::ldexp(1.0, -52) ? 10 * std::log10(65025 / mse) : 0;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// kSkipped lets the final encode go on with the qualities unchanged; kFailed makes JP_CompressExt
// return 0.
enum class CheckResult { kSkipped, kDone, kFailed };

// The quality check: a trial encode and decode, one quality step down when the
// trial beats its PSNR threshold, and the sharpening estimate on request.
CheckResult RunQualityCheck(JpRowSource* src, JpImageDesc* desc, JpEncodeParams* params, int qualities[3])
{
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    if (!file)
        return CheckResult::kSkipped;
    TempFileIo io = MakeTempFileIo(file.get());
    // The trial uses JP_CompressExt2, which has no quality check of its own, so the check cannot
    // recurse. params->qualities is the same array as qualities, so the trial runs at the quality
    // being judged.
    if (!JP_CompressExt2(src, desc, params, &io.io, nullptr, nullptr))
        return CheckResult::kSkipped;
    std::rewind(file.get());
    MemoryPictureSink decoded;
    JpDecodeParams decode{params->user, 0, params->writeHeader, params->scheme};
    if (!JP_DeCompressExt2(&decoded.sink, &io.io, &decode, nullptr, nullptr))
        return CheckResult::kFailed;
    PictureView original;
    std::uint8_t* row = nullptr;
    JpImageDesc whole = decoded.desc;
    if (!WholePicture(src, desc, original) || !decoded.sink.proc(&decoded.sink, &whole, &row, kJpRowSource))
        return CheckResult::kFailed;
    double psnr = MeasureTrialPsnr(original, decoded);
    // The caller admits only 85..98 for the first quality, which keeps the index in 0..13. At
    // quality 90 the index is 5 and the threshold 32.0237, so a trial of 33 dB lowers it to 89.
    bool beat = kPsnrThresholdTable[qualities[0] - 85] < psnr;
    if (beat)
        for (int i = 0; i < 3; ++i)
            qualities[i] = std::max(1, qualities[i] - 1);
    if (params->analysis == 2 && !EstimateSharpening(src, original, beat, params->estimate))
        return CheckResult::kFailed;
    decoded.sink.proc(&decoded.sink, nullptr, nullptr, kJpRowEnd);
    decoded.sink.proc(&decoded.sink, nullptr, nullptr, kJpRowFree);
    return CheckResult::kDone;
}

// Encodes one picture in a single pass over the source's rows. Fatal libjpeg errors, including the
// one for missing rows, come back through setjmp and return 0; by then out may already hold part
// of a stream.
int Compress(JpRowSource* src, JpImageDesc* desc, JpEncodeParams* params, JpIo* out, JpAbortProc abort,
             NvqProgressProc progress)
{
    if (!ValidArguments(src, desc, params, out))
        return 0;
    if (!src->proc(src, nullptr, nullptr, kJpRowStart))
        return 0;
    int key = NextSchemeKey();
    MarkerCodes codes;
    SetMarkerScheme(params->scheme, key, codes);

    // From here to the end nothing has a destructor: the error manager jumps back here.
    jpeg_compress_struct cinfo;
    CodecErrorManager errors;
    cinfo.err = InitCodecErrorManager(errors);
    if (setjmp(errors.recovery)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    // The header goes out before the compressor writes to the same channel, and carries the key
    // that the marker codes were built from.
    if (params->writeHeader)
        WriteStreamHeader(out, params, key);
    jpeg_create_compress(&cinfo);
    AttachJpIoDestination(&cinfo, out, codes);
    cinfo.image_width = desc->width;
    cinfo.image_height = desc->height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set first, since it derives the stored colour space from it. It also
    // resets tables, sampling and coding options, so the settings below must follow it.
    jpeg_set_defaults(&cinfo);
    SetQualityWithTableSet(&cinfo, params->qualities[0], false, params->tableSet);
    cinfo.arith_code = params->entropy == 2 ? TRUE : FALSE;
    cinfo.optimize_coding = params->entropy == 1 ? TRUE : FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    // The libjpeg defaults sample component 0 at 2x2 and the other two at 1x1. A first quality of
    // 99 or 100 therefore stores colour at full resolution.
    for (int k = 0; k < 3; ++k) {
        if (params->qualities[k] > 98) {
            cinfo.comp_info[k].h_samp_factor = 1;
            cinfo.comp_info[k].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);

    int last = -1;
    for (std::uint32_t y = 0; y < desc->height; ++y) {
        // Asks for a band one row high. Height is a 16-bit value, so y + 1 is at most 65535 and
        // fits in bottom.
        JpImageDesc band{};
        band.components = 3;
        band.stride = 0;
        band.pixelSize = desc->pixelSize;
        band.sampleSize = desc->sampleSize;
        band.width = band.right = desc->width;
        band.height = desc->height;
        band.top = static_cast<std::uint16_t>(y);
        band.bottom = static_cast<std::uint16_t>(y + 1);
        std::uint8_t* row = nullptr;
        // A refused row ends the loop early, and jpeg_finish_compress then fails the encode.
        if (!src->proc(src, &band, &row, kJpRowSource) || !row)
            break;
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
        // The row is already written when abort is asked, so stopping after the last row still
        // yields a complete stream and a result of 1.
        if (abort && abort(params->user))
            break;
        if (progress) {
            // Percentage of rows done, rounded down: row 119 of 480 gives 100 * 120 / 480 = 25.
            last = static_cast<int>(100ull * (y + 1) / desc->height);
            progress(static_cast<std::uint32_t>(last), 100, params->user);
        }
    }
    // Progress closes at 100 even when the loop stopped early, so 100 does not signal success.
    if (progress && last != 100)
        progress(100, 100, params->user);
    jpeg_finish_compress(&cinfo); // missing rows: the library's too-little-data error
    jpeg_destroy_compress(&cinfo);
    return 1;
}

} // namespace

extern "C" NVQ_API int JP_CompressExt2(JpRowSource* src, JpImageDesc* desc, JpEncodeParams* params, JpIo* out,
                                       JpAbortProc abort, NvqProgressProc progress)
{
    return Guarded(0, [&] { return Compress(src, desc, params, out, abort, progress); });
}

extern "C" NVQ_API int JP_CompressExt(JpRowSource* src, JpImageDesc* desc, JpEncodeParams* params, JpIo* out,
                                      JpAbortProc abort, NvqProgressProc progress)
{
    if (!src || !desc || !params || !params->qualities)
        return 0;
    // Cleared before the copy below, so the caller reads 0 when no estimate is made.
    params->estimate = 0;
    // The final encode may use lower qualities; the caller's array never changes.
    int qualities[3] = {params->qualities[0], params->qualities[1], params->qualities[2]};
    JpEncodeParams encode = *params;
    encode.qualities = qualities;
    auto fail = [&] {
        params->estimate = encode.estimate;
        src->proc(src, nullptr, nullptr, kJpRowEnd);
        return 0;
    };
    // The range test guards the threshold table lookup. Qualities outside it go straight to the
    // final encode.
    if (params->analysis != 0 && qualities[0] >= 85 && qualities[0] <= 98 && ValidArguments(src, desc, params, out)) {
        if (RunQualityCheck(src, desc, &encode, qualities) == CheckResult::kFailed)
            return fail();
    }
    // Runs after the quality check, so the trial is measured against the unsharpened picture. Its
    // result is not used: the encode goes ahead either way.
    SharpenPicturePrePass(src, desc, params->sharpen, params->user, abort);
    int result = JP_CompressExt2(src, desc, &encode, out, abort, progress);
    params->estimate = encode.estimate;
    // The source gets its end call whether or not the encode succeeded, and a refusal here turns a
    // finished encode into 0.
    if (!src->proc(src, nullptr, nullptr, kJpRowEnd))
        return 0;
    return result;
}
