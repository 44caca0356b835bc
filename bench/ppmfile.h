#pragma once
// Binary PPM files (P6, 255), the one picture format every peer tool reads
// and writes, so that all sides start from and end in the same file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline bool WritePpm(const std::string& path, int width, int height, const uint8_t* rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    bool ok = std::fwrite(rgb, 3, std::size_t(width) * height, f) == std::size_t(width) * height;
    return std::fclose(f) == 0 && ok;
}

// The header of a binary 8-bit PPM; false when f does not start with one.
inline bool ReadPpmHeader(FILE* f, int& width, int& height)
{
    int maxval = 0;
    return std::fscanf(f, "P6 %d %d %d", &width, &height, &maxval) == 3 && maxval == 255 && std::fgetc(f) != EOF &&
           width > 0 && height > 0 && width <= 32767 && height <= 32767;
}

// Reads path band by band, as a program streaming the file does, handing
// each band of up to bandRows rows to take(rows, firstRow, rowCount); open
// is told the size first. False when the file is not a binary 8-bit PPM or a
// callback answers false.
template <typename Open, typename Take>
bool ReadPpmBands(const std::string& path, int bandRows, Open open, Take take)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int width = 0, height = 0;
    bool ok = ReadPpmHeader(f, width, height) && open(width, height);
    std::vector<uint8_t> band;
    if (ok)
        band.resize(std::size_t(width) * 3 * bandRows);
    for (int top = 0; ok && top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        const std::size_t bytes = std::size_t(width) * 3 * rows;
        ok = std::fread(band.data(), 1, bytes, f) == bytes && take(band.data(), top, rows);
    }
    std::fclose(f);
    return ok;
}

// False when path is not a binary 8-bit PPM.
inline bool ReadPpm(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = ReadPpmHeader(f, width, height);
    if (ok) {
        rgb.resize(std::size_t(width) * height * 3);
        ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    std::fclose(f);
    return ok;
}

} // namespace bench
