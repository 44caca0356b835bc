// Writes paired-page TIFF seeds for tiff_fuzz_docfile, made by our own tag
// and strip writers: pages of every depth that pair, each with its
// companion, ink names on the first page, and a page whose companion is missing.
// Usage: tiff_fuzz_seeds <corpus dir>
#include "pairedpagefixture.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace pairedpages;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 2;
    }
    struct Seed {
        const char* name;
        uint16_t samples, bits;
        bool lastCompanion;
    } seeds[] = {{"paired-gray", 1, 8, true}, {"paired-bilevel", 1, 1, true}, {"paired-rgb", 3, 8, true},
                 {"paired-missing", 1, 8, false}};
    for (const Seed& s : seeds) {
        std::vector<Page> pages(2);
        for (int i = 0; i < 2; ++i) {
            pages[i].page = Counting(16, 6, s.samples, s.bits, uint8_t(10 + 60 * i));
            if (i == 0 || s.lastCompanion)
                pages[i].companion = Counting(16, 6, s.samples, s.bits, uint8_t(40 + 60 * i));
        }
        pages[0].inkNames = InkNamesValue({'C', 'y', 'a', 'n', 0, 'K', 0}, 7);
        std::string path = std::string(argv[1]) + "/" + s.name + ".tif";
        GQXDiskFile file(GQPathString(path.c_str()));
        bool written = file.Open(GQXFile::kCreate | GQXFile::kReadWrite) && WritePairedPages(file, pages);
        if (!file.Close(written ? 0 : 1) || !written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
