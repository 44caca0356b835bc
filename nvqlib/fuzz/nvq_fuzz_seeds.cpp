// Writes seed inputs for the fuzz targets: small containers, streams of every
// scheme and pictures, made by the library itself.
// Usage: nvq_fuzz_seeds <container dir> <decoder dir> <format dir>
#include "dibblock.h"
#include "jpcodec.h"
#include "nvqchunkfile.h"
#include "nvqformat.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// io must stay the first member: Write casts the JpIo pointer back to Out.
struct Out {
    JpIo io;
    std::string bytes;
};

int Write(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    if (op == kJpIoWrite)
        reinterpret_cast<Out*>(self)->bytes.append(static_cast<const char*>(buffer), *length);
    // Appending is the only operation offered; others report 0.
    return op == kJpIoWrite;
}

// src must stay first, for the same cast in Rows.
struct Source {
    JpRowSource src;
    std::vector<std::uint8_t> pixels;
    int width;
};

int Rows(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* s = reinterpret_cast<Source*>(self);
    // Rows are packed with no padding: at width 24, row 2 starts at byte 144.
    if (op == kJpRowSource)
        *row = s->pixels.data() + std::size_t(band->top) * s->width * 3;
    return 1;
}

// The temporary stream closes the file at the end of the statement.
void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string containers = argv[1], streams = argv[2], pictures = argv[3];
    for (int method : {0, 3, 4}) {
        BitmapInfo* dib = nvq::AllocateDib(21, 13, 24, 2835, 2835);
        // A row of 21 pixels takes 63 bytes, padded to 64, so this fills all 13 rows, padding
        // included.
        for (int i = 0; i < 13 * 64; ++i)
            nvq::DibBits(dib)[i] = static_cast<std::uint8_t>(i * 5);
        std::string path = pictures + "/m" + std::to_string(method) + ".nvq";
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, method, 80, 3, 0);
        picture.SetCaption("caption");
        picture.SetRollInfo("123", "4");
        // Only the method 3 seed also carries a rotation.
        if (method == 3)
            picture.AddRotation(90);
        CNvqFormat::Free(dib);
    }
    {
        CNvqChunkFile file;
        file.CreateOpenChunkFile(containers + "/two.nvq", true, true);
        // The length 8 counts the terminating null of the text.
        file.SaveChunk(200, "caption", 8, 10, 0, 0);
        file.SaveChunk(2010, "header record of 36 bytes..........", 36, 0, 0, 0);
        file.CloseChunkFile();
        // The same object is used again, which is why the first container is closed before this
        // one is created.
        file.CreateOpenChunkFile(containers + "/many.nvq", true, true);
        // Eighteen one-byte chunks make a container with many index entries and little data.
        for (std::uint32_t id = 1; id <= 18; ++id)
            file.SaveChunk(id, "x", 1, 0, 0, 0);
        file.CloseChunkFile();
    }
    struct Kind {
        const char* name;
        int scheme, entropy, tableSet, header;
    } kinds[] = {{"s0", 0, 0, 0, 0}, {"s2", 2, 0, 0, 0}, {"s2opt", 2, 1, 1, 0}, {"s4", 4, 2, 2, 1}};
    for (const Kind& k : kinds) {
        Source source{{Rows}, {}, 24};
        // 24 by 17 pixels of 3 bytes. The remainder by 251 keeps rows from being equal: byte 72,
        // the start of row 1, is 504 % 251 = 2, against 0 in row 0.
        for (int i = 0; i < 24 * 17 * 3; ++i)
            source.pixels.push_back(static_cast<std::uint8_t>(i * 7 % 251));
        JpImageDesc desc{3, 72, 3, 1, 24, 17, 0, 0, 24, 17, nullptr};
        int q[3] = {90, 90, 90};
        // The braces zero the fields that are not set below.
        JpEncodeParams params{};
        params.qualities = q;
        params.tableSet = k.tableSet;
        params.scheme = k.scheme;
        params.entropy = k.entropy;
        params.writeHeader = k.header;
        Out out{{Write}, {}};
        // A failed compression stops the program with 1, so later seeds are not written.
        if (!JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, nullptr))
            return 1;
        // First byte: bit 0 read header, bits 1-2 scheme index (0, 2, 4), bits 3-4 sharpening.
        char selector = static_cast<char>(k.header | ((k.scheme / 2) << 1));
        // The selector is put in front of the stream. For s4 it is 1 | (2 << 1) = 5, which the
        // decoder target reads as header on and scheme index 2, that is scheme 4.
        Save(streams + "/" + k.name, selector + out.bytes);
        // Setting bit 3 makes it 13, whose bits 3-4 choose sharpening amount 10.
        Save(streams + "/" + k.name + "-sharp", char(selector | 8) + out.bytes);
    }
    return 0;
}
