// The codec as a whole program, for timing against cjpeg and djpeg process
// for process. Like them it streams: the encoder reads the PPM row by row as
// it asks for rows, and the decoder's rows go to the PPM as they come, so no
// side holds the whole picture.
//   nvq_codec_tool encode <in.ppm> <out.nvqs>   method 3, quality 75
//   nvq_codec_tool decode <in.nvqs> <out.ppm>
#include "nvqbench.h"

#include <cstring>

using namespace nvqbench;

namespace {

// Rows of a PPM file, read in order as the encoder asks for them.
struct PpmRows {
    JpRowSource src;
    std::FILE* file;
    int next;
    std::vector<std::uint8_t> row;

    static int Proc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
    {
        auto* p = reinterpret_cast<PpmRows*>(self);
        if (op != kJpRowSource)
            return 1;
        if (band->top != p->next || band->bottom != band->top + 1 ||
            std::fread(p->row.data(), 1, p->row.size(), p->file) != p->row.size())
            return 0;
        ++p->next;
        *row = p->row.data();
        return 1;
    }
};

// Decoded rows written to a PPM file: each row once the decoder asks for the next.
struct PpmWriter {
    JpRowSink sink;
    std::FILE* file;
    std::vector<std::uint8_t> row;
    bool pending = false, failed = false;

    void Flush()
    {
        if (pending && std::fwrite(row.data(), 1, row.size(), file) != row.size())
            failed = true;
        pending = false;
    }
    static int Proc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
    {
        auto* p = reinterpret_cast<PpmWriter*>(self);
        if (op == kJpRowStart) {
            std::fprintf(p->file, "P6\n%d %d\n255\n", band->width, band->height);
            p->row.resize(std::size_t(band->width) * band->pixelSize);
        } else if (op == kJpRowSink) {
            p->Flush();
            *row = p->row.data();
            p->pending = true;
        } else if (op == kJpRowEnd) {
            p->Flush();
        }
        return !p->failed;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: nvq_codec_tool encode <in.ppm> <out.nvqs> | decode <in.nvqs> <out.ppm>\n");
        return 2;
    }
    MethodParams method(3);
    if (std::strcmp(argv[1], "encode") == 0) {
        std::FILE* in = std::fopen(argv[2], "rb");
        int width = 0, height = 0, maxval = 0;
        if (!in || std::fscanf(in, "P6 %d %d %d", &width, &height, &maxval) != 3 || maxval != 255 ||
            std::fgetc(in) == EOF || width <= 0 || height <= 0 || width > 65535 || height > 65535)
            return 1;
        PpmRows rows{{PpmRows::Proc}, in, 0, std::vector<std::uint8_t>(std::size_t(width) * 3)};
        JpImageDesc desc{3,  width * 3, 3, 1, std::uint16_t(width), std::uint16_t(height), 0, 0, std::uint16_t(width),
                         std::uint16_t(height), nullptr};
        FileIo out = OpenFileIo(argv[3], "wb");
        if (!out.file)
            return 1;
        const bool ok = JP_CompressExt(&rows.src, &desc, &method.encode, &out.io, nullptr, nullptr);
        std::fclose(in);
        return std::fclose(out.file) == 0 && ok ? 0 : 1;
    }
    if (std::strcmp(argv[1], "decode") == 0) {
        FileIo in = OpenFileIo(argv[2], "rb");
        PpmWriter writer{{PpmWriter::Proc}, std::fopen(argv[3], "wb"), {}};
        if (!in.file || !writer.file)
            return 1;
        const bool ok = JP_DeCompressExt(&writer.sink, &in.io, &method.decode, nullptr, nullptr);
        std::fclose(in.file);
        return std::fclose(writer.file) == 0 && ok && !writer.failed ? 0 : 1;
    }
    return 2;
}
