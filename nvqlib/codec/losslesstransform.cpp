// Lossless transforms: coefficient blocks moved between the JPEG library's
// virtual arrays, with the marker scheme applied by the managers on both sides.
#include "codecpair.h"
#include "exportguard.h"
#include "jpcodec.h"
#include "jpiosource.h"
#include "markerscheme.h"
#include "streamheader.h"
#include "streamlength.h"

#include <algorithm>
#include <cstring>

using namespace nvq;

namespace {

// The values order the work: RequestTransformWorkspace gives arrays to the range kFlipV to kCrop,
// so a new value must keep that range true. kFlipH works inside the source arrays. kCopy, and a
// number outside the list, takes the default branches and leaves size and blocks as they are.
enum TransformType { kCopy = 0, kFlipH = 1, kFlipV = 2, kRot90 = 3, kRot180 = 4, kRot270 = 5, kCrop = 6 };

// Library errors of the crop rules; like every library message they are never shown.
enum CropError { kCropOffsetOutside = 1, kBadCropHeight = 2, kBadCropWidth = 3 };

// Stops through the library's error exit, which jumps back to the setjmp in Transform, where both
// codecs are destroyed. It must not be called before that setjmp has run.
[[noreturn]] void Fail(j_common_ptr cinfo, int code)
{
    cinfo->err->msg_code = code;
    cinfo->err->error_exit(cinfo);
    __builtin_unreachable();
}

// Transform fills type, forceGray and crop, PlanOutput the sizes and origin, and
// RequestTransformWorkspace the arrays. The later steps only read it.
struct Settings {
    int type;
    bool forceGray;
    JpCropRect crop;
    int components;       // processed
    JDIMENSION outWidth;  // pixels
    JDIMENSION outHeight;
    JDIMENSION cropCol;   // crop origin in iMCUs
    JDIMENSION cropRow;
    int mw, mh;           // iMCU size
    // Null when the source arrays are themselves the output. Its memory is in the source's image
    // pool, so it must not be used after jpeg_finish_decompress.
    jvirt_barray_ptr* workspace;
};

// Needs a step above zero: 13 blocks with step 2 give 14, and 14 stays 14.
JDIMENSION RoundUp(JDIMENSION value, int step) { return (value + step - 1) / step * step; }

// Cuts a size to whole iMCUs: 100 pixels with an iMCU of 16 give 96. A size below one iMCU is
// kept, since cutting it would leave an empty picture.
JDIMENSION WholeImcus(JDIMENSION size, int imcu) { return size / imcu ? size / imcu * imcu : size; }

// Output size and crop origin, from the source header (after read_header).
void PlanOutput(j_decompress_ptr src, Settings& s)
{
    s.components = (s.forceGray && src->num_components == 3 && src->jpeg_color_space == JCS_YCbCr) ? 1
                                                                                                     : src->num_components;
    // A single component is coded one block at a time whatever its sampling factors say, so its
    // iMCU is 8 by 8 pixels.
    s.mw = s.components == 1 ? DCTSIZE : src->max_h_samp_factor * DCTSIZE;
    s.mh = s.components == 1 ? DCTSIZE : src->max_v_samp_factor * DCTSIZE;
    const JDIMENSION w = src->image_width, h = src->image_height;
    s.outWidth = w;
    s.outHeight = h;
    // A partly filled iMCU at the right or bottom edge cannot move to the left or top, as its
    // padding would come inside the picture. Each side that gets mirrored is therefore cut to
    // whole iMCUs, and the other side keeps its full size.
    switch (s.type) {
    case kFlipH:
        s.outWidth = WholeImcus(w, s.mw);
        break;
    case kFlipV:
        s.outHeight = WholeImcus(h, s.mh);
        break;
    case kRot90: // transposed, then the (new) width cut
        s.outWidth = WholeImcus(h, s.mh);
        s.outHeight = w;
        break;
    case kRot180:
        s.outWidth = WholeImcus(w, s.mw);
        s.outHeight = WholeImcus(h, s.mh);
        break;
    case kRot270:
        s.outWidth = h;
        s.outHeight = WholeImcus(w, s.mw);
        break;
    case kCrop: {
        JpCropRect& c = s.crop;
        if (c.x >= w || c.y >= h)
            Fail(reinterpret_cast<j_common_ptr>(src), kCropOffsetOutside);
        JDIMENSION cw = std::min<JDIMENSION>(c.width, w - c.x), ch = std::min<JDIMENSION>(c.height, h - c.y);
        // The origin moves back to an iMCU boundary and the size grows to cover the request, up to
        // the number of whole iMCUs in the picture. With h 100, mh 16, y 20 and height 30, (4 + 30
        // + 15) / 16 gives 3, so the output is 48 rows starting at row 16. The count is 0 for a
        // picture lower than one iMCU, or for a zero height at an aligned y.
        JDIMENSION g = std::min<JDIMENSION>(h / s.mh, (c.y % s.mh + ch + s.mh - 1) / s.mh);
        if (g == 0)
            Fail(reinterpret_cast<j_common_ptr>(src), kBadCropHeight);
        JDIMENSION m = std::min<JDIMENSION>(w / s.mw, (c.x % s.mw + cw + s.mw - 1) / s.mw);
        if (m == 0)
            Fail(reinterpret_cast<j_common_ptr>(src), kBadCropWidth);
        s.outHeight = g * s.mh;
        s.outWidth = m * s.mw;
        s.cropCol = c.x / s.mw;
        s.cropRow = c.y / s.mh;
        break;
    }
    default:
        break;
    }
}

// Destination arrays: transposed for the quarter turns, the source's size otherwise.
void RequestTransformWorkspace(j_decompress_ptr src, Settings& s)
{
    // Must run after the header is read, which gives the component sizes, and before
    // jpeg_read_coefficients, which allocates all the virtual arrays requested so far.
    s.workspace = nullptr;
    if (s.type < kFlipV || s.type > kCrop)
        return;
    s.workspace = static_cast<jvirt_barray_ptr*>(src->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * src->num_components));
    bool transposed = s.type == kRot90 || s.type == kRot270;
    for (int ci = 0; ci < s.components; ++ci) {
        jpeg_component_info* comp = &src->comp_info[ci];
        int h = s.components == 1 ? 1 : comp->h_samp_factor, v = s.components == 1 ? 1 : comp->v_samp_factor;
        JDIMENSION width = transposed ? RoundUp(comp->height_in_blocks, v) : RoundUp(comp->width_in_blocks, h);
        JDIMENSION height = transposed ? RoundUp(comp->width_in_blocks, h) : RoundUp(comp->height_in_blocks, v);
        // Sizes are rounded up to the sampling factors because the coefficient writer fetches
        // whole iMCU rows, v_samp_factor block rows at a time. After a quarter turn that factor is
        // the old h.
        s.workspace[ci] = src->mem->request_virt_barray(reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE, TRUE, width,
                                                        height, transposed ? h : v);
    }
}

// A transposed block moves coefficient (i, j) to (j, i), and its quantisation step has to follow
// it. Taking only j below i swaps each pair once; going over the whole table would swap them back.
void Transpose(JQUANT_TBL* table)
{
    for (int i = 0; i < DCTSIZE; ++i)
        for (int j = 0; j < i; ++j)
            std::swap(table->quantval[i * DCTSIZE + j], table->quantval[j * DCTSIZE + i]);
}

// Runs between jpeg_copy_critical_parameters, which would overwrite these changes, and
// jpeg_write_coefficients, which computes the block counts from them.
void AdjustTransformParameters(j_compress_ptr dst, const Settings& s)
{
    if (s.forceGray) {
        if (dst->jpeg_color_space != JCS_YCbCr || dst->num_components != 3)
            Fail(reinterpret_cast<j_common_ptr>(dst), JERR_CONVERSION_NOTIMPL);
        // jpeg_set_colorspace resets the table number to 0, so the one the luminance blocks were
        // quantised with is kept and put back.
        int table = dst->comp_info[0].quant_tbl_no;
        jpeg_set_colorspace(dst, JCS_GRAYSCALE);
        dst->comp_info[0].quant_tbl_no = table;
    }
    if (s.type == kRot90 || s.type == kRot270) {
        for (int ci = 0; ci < dst->num_components; ++ci)
            std::swap(dst->comp_info[ci].h_samp_factor, dst->comp_info[ci].v_samp_factor);
        // Goes over the tables and not the components, so a table shared by two components is
        // transposed once.
        for (JQUANT_TBL* table : dst->quant_tbl_ptrs)
            if (table)
                Transpose(table);
    }
    dst->image_width = s.outWidth;
    dst->image_height = s.outHeight;
}

// The pointer holds only until the next access to the same array, which may swap the row out.
// Changes to a row fetched without writable may be lost when that happens.
JBLOCKROW Row(j_decompress_ptr src, jvirt_barray_ptr array, JDIMENSION row, bool writable)
{
    return src->mem->access_virt_barray(reinterpret_cast<j_common_ptr>(src), array, row, 1, writable ? TRUE : FALSE)[0];
}

// Coefficient sign changes: odd columns (horizontal mirror), odd rows (vertical mirror).
void MirrorColumns(JCOEF* block)
{
    // A row has 8 coefficients, so an odd index is always an odd column. Odd horizontal
    // frequencies are antisymmetric, so mirroring the samples only changes their sign.
    for (int k = 1; k < DCTSIZE2; k += 2)
        block[k] = static_cast<JCOEF>(-block[k]);
}

void MirrorRows(JCOEF* block)
{
    for (int i = 1; i < DCTSIZE; i += 2)
        for (int j = 0; j < DCTSIZE; ++j)
            block[i * DCTSIZE + j] = static_cast<JCOEF>(-block[i * DCTSIZE + j]);
}

void TransposeBlock(const JCOEF* in, JCOEF* out)
{
    for (int i = 0; i < DCTSIZE; ++i)
        for (int j = 0; j < DCTSIZE; ++j)
            out[i * DCTSIZE + j] = in[j * DCTSIZE + i];
}

// Fills the arrays already handed to jpeg_write_coefficients, whose setup also supplies the
// destination block counts used here. Blocks move within the whole iMCUs: for a 100 pixel width
// and 2 by 2 luminance sampling, wholeCols is 100 / 16 * 2 = 12, and the 13th block column is not
// mirrored.
void ExecuteTransform(j_decompress_ptr src, j_compress_ptr dst, jvirt_barray_ptr* source, const Settings& s)
{
    for (int ci = 0; ci < s.components; ++ci) {
        jpeg_component_info* comp = &src->comp_info[ci];
        const int h = s.components == 1 ? 1 : comp->h_samp_factor;
        const int v = s.components == 1 ? 1 : comp->v_samp_factor;
        // Blocks of this component in the whole iMCUs of the source.
        const JDIMENSION wholeCols = src->image_width / s.mw * h, wholeRows = src->image_height / s.mh * v;
        const JDIMENSION dstCols = dst->comp_info[ci].width_in_blocks, dstRows = dst->comp_info[ci].height_in_blocks;
        jvirt_barray_ptr out = s.workspace ? s.workspace[ci] : nullptr;
        switch (s.type) {
        case kFlipH:
            for (JDIMENSION y = 0; y < comp->height_in_blocks; ++y) {
                JBLOCKROW row = Row(src, source[ci], y, true);
                // Swaps from both ends towards the middle. With 5 columns, x = 2 is its own
                // partner, and the a != b tests keep it from being negated twice.
                for (JDIMENSION x = 0; x * 2 < wholeCols; ++x) {
                    JCOEF* a = row[x];
                    JCOEF* b = row[wholeCols - 1 - x];
                    if (a != b)
                        for (int k = 0; k < DCTSIZE2; ++k)
                            std::swap(a[k], b[k]);
                    MirrorColumns(a);
                    if (a != b)
                        MirrorColumns(b);
                }
            }
            break;
        case kFlipV:
            for (JDIMENSION y = 0; y < dstRows; ++y) {
                JBLOCKROW to = Row(src, out, y, true);
                // False only when the picture is lower than one iMCU: wholeRows is then 0 and the
                // rows are copied unmirrored.
                bool moves = y < wholeRows;
                JBLOCKROW from = Row(src, source[ci], moves ? wholeRows - 1 - y : y, false);
                std::memcpy(to, from, sizeof(JBLOCK) * comp->width_in_blocks);
                if (moves)
                    for (JDIMENSION x = 0; x < comp->width_in_blocks; ++x)
                        MirrorRows(to[x]);
            }
            break;
        case kRot90:
        case kRot270:
            for (JDIMENSION y = 0; y < dstRows; ++y) {
                JBLOCKROW to = Row(src, out, y, true);
                for (JDIMENSION x = 0; x < dstCols; ++x) {
                    // Clockwise: destination (x, y) from source (y, rows - 1 - x); counter-clockwise:
                    // from source (cols - 1 - y, x). Blocks of partial iMCUs keep their place.
                    JDIMENSION sx = y, sy = x;
                    // With 6 whole rows, destination column 0 takes source row 5 and column 5
                    // takes row 0.
                    if (s.type == kRot90 && x < wholeRows)
                        sy = wholeRows - 1 - x;
                    if (s.type == kRot270 && y < wholeCols)
                        sx = wholeCols - 1 - y;
                    JBLOCKROW from = Row(src, source[ci], sy, false);
                    TransposeBlock(from[sx], to[x]);
                    // The transposed block still needs one mirror: left to right makes it a
                    // clockwise turn, top to bottom a counter-clockwise one.
                    if (s.type == kRot90)
                        MirrorColumns(to[x]);
                    else
                        MirrorRows(to[x]);
                }
            }
            break;
        case kRot180:
            for (JDIMENSION y = 0; y < dstRows; ++y) {
                JBLOCKROW to = Row(src, out, y, true);
                JDIMENSION sy = y < wholeRows ? wholeRows - 1 - y : y;
                JBLOCKROW from = Row(src, source[ci], sy, false);
                for (JDIMENSION x = 0; x < dstCols; ++x) {
                    JDIMENSION sx = x < wholeCols ? wholeCols - 1 - x : x;
                    std::memcpy(to[x], from[sx], sizeof(JBLOCK));
                    // Each sign change applies only along an axis on which the block moved. A
                    // coefficient odd in both directions is negated twice and keeps its sign.
                    if (x < wholeCols)
                        MirrorColumns(to[x]);
                    if (y < wholeRows)
                        MirrorRows(to[x]);
                }
            }
            break;
        case kCrop:
            for (JDIMENSION y = 0; y < dstRows; ++y) {
                JBLOCKROW to = Row(src, out, y, true);
                // The origin counts iMCUs, so the sampling factors turn it into blocks: cropRow 1
                // with v 2 starts at block row 2.
                JBLOCKROW from = Row(src, source[ci], y + s.cropRow * v, false);
                std::memcpy(to, from + s.cropCol * h, sizeof(JBLOCK) * dstCols);
            }
            break;
        default:
            break;
        }
    }
}

// Writes the COM segments the source carried (the output writes its own JFIF and Adobe segments).
void CopySavedMarkers(j_decompress_ptr src, j_compress_ptr dst)
{
    // Has to run after jpeg_write_coefficients has started the output and before
    // jpeg_finish_compress ends it.
    for (jpeg_saved_marker_ptr m = src->marker_list; m; m = m->next)
        if (m->marker == JPEG_COM)
            jpeg_write_marker(dst, m->marker, m->data, m->data_length);
}

// Returns 1 on success and 0 on any failure. After a failure the output may already hold the
// stream header or part of the picture.
int Transform(JpIo* in, JpIo* out, JpDecodeParams* params, int type, JpCropRect* crop)
{
    if (!in || !out || !params)
        return 0;
    int key = 0;
    JpEncodeParams fields{};
    int qualities[3] = {};
    if (params->readHeader)
        ReadStreamHeader(in, &fields, qualities, &key);
    // Set once, before the error manager's setjmp, so a jump back finds it as it was.
    const int scheme = params->readHeader ? fields.scheme : params->scheme;
    MarkerCodes codes;
    if (!SetMarkerScheme(scheme, key, codes))
        return 0;

    // From here to the end nothing has a destructor: the error manager jumps back here.
    Settings settings{};
    settings.type = type;
    if (crop)
        settings.crop = *crop;
    // Grey output is asked for through the crop rectangle, whatever the transform type; without a
    // rectangle the colours stay.
    settings.forceGray = crop && crop->forceGray;
    CodecPair pair;
    InitCodecPair(pair);
    // Library errors and Fail arrive here from any later step, and destroying the pair also frees
    // the workspace.
    if (setjmp(pair.errors.recovery)) {
        DestroyCodecPair(pair);
        return 0;
    }
    // The same codes serve both sides, so the output keeps the marker scheme of the input.
    CreateCodecPair(pair, in, codes, scheme, out, codes);
    jpeg_decompress_struct& src = pair.src;
    jpeg_compress_struct& dst = pair.dst;
    // The stream header goes first: the destination writes nothing before the coefficients.
    if (params->readHeader)
        WriteStreamHeader(out, &fields, key);
    // Must come before jpeg_read_header, or comments in the header would be skipped. The limit is
    // above the longest possible segment, so none is cut.
    jpeg_save_markers(&src, JPEG_COM, 0xFFFF);
    jpeg_read_header(&src, TRUE);
    // Comes before any array is requested, so a short stream announcing a huge picture does not
    // make the library allocate for it.
    if (!JpIoSourceHolds(&src, LeastStreamBytes(src.image_width, src.image_height))) {
        DestroyCodecPair(pair);
        return 0;
    }
    PlanOutput(&src, settings);
    RequestTransformWorkspace(&src, settings);
    jvirt_barray_ptr* source = jpeg_read_coefficients(&src);
    jpeg_copy_critical_parameters(&src, &dst);
    AdjustTransformParameters(&dst, settings);
    // Only registers the arrays and starts the output. The blocks are read in
    // jpeg_finish_compress, which is why ExecuteTransform can still fill them afterwards.
    jpeg_write_coefficients(&dst, settings.workspace ? settings.workspace : source);
    CopySavedMarkers(&src, &dst);
    ExecuteTransform(&src, &dst, source, settings);
    jpeg_finish_compress(&dst);
    // Must follow jpeg_finish_compress, because it releases the source's image pool with the
    // arrays being written.
    jpeg_finish_decompress(&src);
    DestroyCodecPair(pair);
    return 1;
}

} // namespace

// The last two arguments have no effect.
extern "C" NVQ_API int JP_TransformImageExt2(JpIo* in, JpIo* out, JpDecodeParams* params, int type, JpCropRect* crop,
                                             int, int)
{
    return Guarded(0, [&] { return Transform(in, out, params, type, crop); });
}

extern "C" NVQ_API int JP_TransformImageExt(JpIo* in, JpIo* out, JpDecodeParams* params, int type, JpCropRect* crop,
                                            int a, int b)
{
    return JP_TransformImageExt2(in, out, params, type, crop, a, b);
}
