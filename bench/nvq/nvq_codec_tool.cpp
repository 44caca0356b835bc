// The codec as a whole program, for timing against cjpeg and djpeg process
// for process:
//   nvq_codec_tool encode <in.ppm> <out.nvqs>   method 3, quality 75
//   nvq_codec_tool decode <in.nvqs> <out.ppm>
#include "nvqbench.h"

#include <cstring>

using namespace nvqbench;

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: nvq_codec_tool encode <in.ppm> <out.nvqs> | decode <in.nvqs> <out.ppm>\n");
        return 2;
    }
    MethodParams method(3);
    if (std::strcmp(argv[1], "encode") == 0) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        if (!bench::ReadPpm(argv[2], width, height, pixels))
            return 1;
        PictureSource source{{PictureSourceProc}, pixels.data(), std::size_t(width) * 3};
        JpImageDesc desc{3,  width * 3, 3, 1, std::uint16_t(width), std::uint16_t(height), 0, 0, std::uint16_t(width),
                         std::uint16_t(height), nullptr};
        FileIo out = OpenFileIo(argv[3], "wb");
        if (!out.file)
            return 1;
        const bool ok = JP_CompressExt(&source.src, &desc, &method.encode, &out.io, nullptr, nullptr);
        return std::fclose(out.file) == 0 && ok ? 0 : 1;
    }
    if (std::strcmp(argv[1], "decode") == 0) {
        FileIo in = OpenFileIo(argv[2], "rb");
        if (!in.file)
            return 1;
        PictureSink sink(false);
        const bool ok = JP_DeCompressExt(&sink.sink, &in.io, &method.decode, nullptr, nullptr);
        std::fclose(in.file);
        return ok && bench::WritePpm(argv[3], sink.width, sink.height, sink.pixels) ? 0 : 1;
    }
    return 2;
}
