// One image view as a whole program, for timing against the peers process for
// process: reads a PPM, makes the view's result and writes it as a PPM. It
// holds one source picture and one result: the file comes into the source
// and goes out of the result band by band, as the peers stream theirs.
//   imageviews_tool <nearest|bilinear|blur|rotate|thumbnail> <in.ppm> <out.ppm>
#include "viewcases.h"
#include "ppmfile.h"

namespace {

constexpr int kBandRows = 64;

// The result's rows, band by band, into a new PPM file.
bool WriteResult(GQXMemoryImage& result, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const int width = result.Width(), height = result.Height();
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> band(std::size_t(width) * 3 * kBandRows);
    bool ok = true;
    for (int top = 0; ok && top < height; top += kBandRows) {
        GQRect rows{0, int16_t(top), int16_t(width), int16_t(std::min(top + kBandRows, height))};
        const std::size_t bytes = std::size_t(width) * 3 * rows.Height();
        ok = result.ReadRect(band.data(), width * 3, &rows, ChannelsRGB, 1) == ImageOk &&
             std::fwrite(band.data(), 1, bytes, f) == bytes;
    }
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    GQXMemoryImage source, result;
    const bool read = argc == 4 && bench::ReadPpmBands(
        argv[2], kBandRows,
        [&](int width, int height) { return source.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == 0; },
        [&](uint8_t* rows, int top, int count) {
            GQRect band{0, int16_t(top), source.Width(), int16_t(top + count)};
            return source.WriteRect(rows, source.Width() * 3, &band, ChannelsRGB, 1, 0) == ImageOk;
        });
    if (!read) {
        std::fprintf(stderr, "usage: imageviews_tool <nearest|bilinear|blur|rotate|thumbnail> <in.ppm> <out.ppm>\n");
        return 2;
    }
    return bench::RunViewCase(argv[1], source, result, false) && WriteResult(result, argv[3]) ? 0 : 1;
}
