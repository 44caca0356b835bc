#pragma once
// What the editor benchmarks and their tools share: the commands, by name,
// the picture (left half a nearly even colour the wand fills, right half
// photograph-like), made once by the bench and read by every side, and the
// running of a side as a whole process.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct EditorCase {
    const char* name;    // editor_core_tool's argument
    unsigned command;    // the editor's menu command (0: the wand)
    const char* vips;    // arguments after "vips" ({in} {out}), or null
    const char* convert; // arguments of "convert -limit thread 1 {in} ... {out}"
    bool gray;           // the result is Gray (written as PGM)
};

inline const std::vector<EditorCase>& EditorCases()
{
    static const std::vector<EditorCase> cases = {
        {"rotate", 32889, "rot {in} {out} d270", "-rotate -90", false},
        {"flip", 33408, "flip {in} {out} horizontal", "-flop", false},
        {"gray", 33417, "colourspace {in} {out} b-w", "-colorspace Gray", true},
        {"sepia", 33754, "recomb {in} {out} {dir}/sepia.mat", "-sepia-tone 80%", false},
        {"invert", 32877, "invert {in} {out}", "-negate", false},
        {"wand", 0, nullptr, "-fuzz 12.5% -fill red -draw \"color 1000,1500 floodfill\"", false},
    };
    return cases;
}

// Where the wand is clicked: inside the even half.
inline constexpr int kWandX = 1000, kWandY = 1500;

inline std::vector<uint8_t> MakeEditorPicture(int width, int height)
{
    std::vector<uint8_t> px(std::size_t(width) * height * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &px[(std::size_t(y) * width + x) * 3];
            const int n = int(noise >> 28) - 8;
            if (x < width / 2) {
                p[0] = uint8_t(120 + n / 2), p[1] = uint8_t(140 + n / 2), p[2] = uint8_t(160 + n / 2);
                continue;
            }
            p[0] = uint8_t(std::clamp(x * 255 / width + n, 0, 255));
            p[1] = uint8_t(std::clamp(255 - y * 255 / height + n, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y) / 7) % 256 / 4 + n, 0, 255));
        }
    return px;
}

inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The first line a command prints, or empty.
inline std::string FirstLine(const std::string& command)
{
    std::string line;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, p))
            line = buffer;
        if (pclose(p) != 0)
            line.clear();
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The figure each of count runs of command prints first; fewer when a run fails.
inline std::vector<double> FirstFigures(const std::string& command, int count)
{
    std::vector<double> figures;
    for (int i = 0; i < count; ++i) {
        const std::string line = FirstLine(command);
        if (line.empty())
            break;
        figures.push_back(std::atof(line.c_str()));
    }
    return figures;
}

inline std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace bench
