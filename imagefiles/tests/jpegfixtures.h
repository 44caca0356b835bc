#pragma once
// Pictures for the JPEG tests: patterned PNM files, files made from them by
// cjpeg, pixels decoded by djpeg, and a look at a file's marker segments.
#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

struct Pixels {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> bytes;
};

// Smooth gradients with some fine detail, so every coding path has work.
inline Pixels Pattern(int width, int height, int components)
{
    Pixels p {width, height, components, std::vector<uint8_t>(std::size_t(width) * height * components)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                p.bytes[(std::size_t(y) * width + x) * components + c] =
                    uint8_t(128 + 100 * std::sin((x + 3 * c) / 7.0) * std::cos((y - c) / 5.0) + ((x * y) % 7));
    return p;
}

inline std::string Pnm(const Pixels& p)
{
    std::string header = (p.components == 3 ? "P6\n" : "P5\n") + std::to_string(p.width) + " " +
                         std::to_string(p.height) + "\n255\n";
    return header + std::string(p.bytes.begin(), p.bytes.end());
}

inline Pixels ParsePnm(const std::string& data)
{
    Pixels p;
    std::size_t at = 0;
    auto token = [&] {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        std::size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        return data.substr(start, at - start);
    };
    std::string magic = token();
    p.components = magic == "P6" ? 3 : 1;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    token();
    ++at;
    p.bytes.assign(data.begin() + long(at), data.end());
    return p;
}

// A JPEG file made by cjpeg with options; its path.
inline std::string Cjpeg(const std::string& name, const Pixels& p, const std::vector<std::string>& options)
{
    std::string pnm = zvtest::TestHome() + name + ".pnm";
    std::string out = zvtest::TestHome() + name;
    zvtest::WriteFile(pnm, Pnm(p));
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-outfile", out, pnm});
    zvtest::ProgramResult r = zvtest::RunProgram("/usr/bin/cjpeg", args);
    return r.exitCode == 0 ? out : std::string();
}

// djpeg's pixels of a file; width 0 when it refused the file.
inline Pixels Djpeg(const std::string& path)
{
    std::string out = path + ".djpeg.pnm";
    zvtest::ProgramResult r = zvtest::RunProgram("/usr/bin/djpeg", {"-pnm", "-outfile", out, path});
    return r.exitCode == 0 ? ParsePnm(zvtest::ReadFile(out)) : Pixels {};
}

struct Segment {
    int marker;
    std::size_t offset; // of the 0xFF
    std::string data;   // after the length
};

// The marker segments from SOI up to the first SOS.
inline std::vector<Segment> Segments(const std::string& file)
{
    std::vector<Segment> segments;
    std::size_t at = 2;
    segments.push_back({0xD8, 0, ""});
    while (at + 4 <= file.size() && uint8_t(file[at]) == 0xFF) {
        int marker = uint8_t(file[at + 1]);
        std::size_t length = std::size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
        segments.push_back({marker, at, file.substr(at + 4, length >= 2 ? length - 2 : 0)});
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return segments;
}

// An APP segment of the given marker and payload.
inline std::string AppSegment(int marker, const std::string& payload)
{
    std::size_t length = payload.size() + 2;
    return std::string {char(0xFF), char(marker), char(length >> 8), char(length & 255)} + payload;
}

// A cjpeg file with segments inserted after its JFIF segment.
inline std::string Spliced(const std::string& main, const std::string& inserted)
{
    return main.substr(0, 20) + inserted + main.substr(20);
}

inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    double mse = sum / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace jpegtest
