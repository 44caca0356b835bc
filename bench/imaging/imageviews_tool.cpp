// One image view as a whole program, for timing against the peers process for
// process: reads a PPM, makes the view's result and writes it as a PPM.
//   imageviews_tool <nearest|bilinear|blur|rotate|thumbnail> <in.ppm> <out.ppm>
#include "viewcases.h"
#include "ppmfile.h"

int main(int argc, char** argv)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (argc != 4 || !bench::ReadPpm(argv[2], width, height, rgb)) {
        std::fprintf(stderr, "usage: imageviews_tool <nearest|bilinear|blur|rotate|thumbnail> <in.ppm> <out.ppm>\n");
        return 2;
    }
    GQXMemoryImage source, result;
    GQRect all{0, 0, int16_t(width), int16_t(height)};
    if (source.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) != ImageOk ||
        source.WriteRect(rgb.data(), width * 3, &all, ChannelsRGB, 1, 0) != ImageOk ||
        !bench::RunViewCase(argv[1], source, rgb.data(), result, false))
        return 1;
    GQRect out{0, 0, result.Width(), result.Height()};
    std::vector<uint8_t> pixels(std::size_t(result.Width()) * result.Height() * 3);
    return result.ReadRect(pixels.data(), result.Width() * 3, &out, ChannelsRGB, 1) == ImageOk &&
                   bench::WritePpm(argv[3], result.Width(), result.Height(), pixels.data())
               ? 0
               : 1;
}
