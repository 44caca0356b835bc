#pragma once
// Binary PPM files (P6, 255), the one picture format every peer tool reads
// and writes, so that all sides start from and end in the same file.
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

// False when path is not a binary 8-bit PPM.
inline bool ReadPpm(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int maxval = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &width, &height, &maxval) == 3 && maxval == 255 &&
              std::fgetc(f) != EOF && width > 0 && height > 0 && width <= 32767 && height <= 32767;
    if (ok) {
        rgb.resize(std::size_t(width) * height * 3);
        ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    std::fclose(f);
    return ok;
}

} // namespace bench
