#pragma once
// The image-view cases the benchmarks time, each from a source picture into
// a result memory image: fresh (created for the run, as a user's first
// result is) or reused (created once, as when a view is shown again).
#include "imaging/filters/gqblur2pass.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/image/imagecopy.h"
#include "imaging/views/gqxfilteredimage.h"
#include "imaging/views/gqxrotatedimage.h"
#include "imaging/views/gqxthumbnailimage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct ViewCase {
    const char* name;  // the tool's word for it
    const char* what;  // the line's label
};

inline const std::vector<ViewCase>& ViewCases()
{
    static const std::vector<ViewCase> cases = {{"nearest", "fit 1000x750, nearest"},
                                                {"bilinear", "fit 1000x750, bilinear"},
                                                {"blur", "9x9 blur"},
                                                {"rotate", "rotate 12.5 degrees"},
                                                {"thumbnail", "thumbnail 96x72"}};
    return cases;
}

constexpr int kFitWidth = 1000, kFitHeight = 750;

// Makes result width x height RGB unless reuse and it already is.
inline bool Prepare(GQXMemoryImage& result, int width, int height, bool reuse)
{
    if (reuse && result.HasPixels() && result.Width() == width && result.Height() == height)
        return true;
    return result.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk;
}

// Runs one case of source into result; false on failure or an unknown name.
// The thumbnail is fed the source in bands of 16 rows, as a decoder feeds it.
inline bool RunViewCase(const std::string& name, GQXMemoryImage& source, GQXMemoryImage& result, bool reuse)
{
    const int width = source.Width(), height = source.Height();
    if (name == "nearest" || name == "bilinear")
        return Prepare(result, kFitWidth, kFitHeight, reuse) &&
               CopyImage(&result, &source, ChannelsRGB, 0, nullptr, name == "bilinear") == ImageOk;
    if (name == "blur") {
        GQBlur2Pass9x9 blur;
        GQXFilteredImage view;
        return view.Attach(&source, &blur) == ImageOk && Prepare(result, width, height, reuse) &&
               CopyImage(&result, &view, ChannelsRGB, 0, nullptr, 1) == ImageOk;
    }
    if (name == "rotate") {
        GQXRotatedImage view;
        return view.Attach(&source, 125) == ImageOk && Prepare(result, view.Width(), view.Height(), reuse) &&
               CopyImage(&result, &view, ChannelsRGB, 0, nullptr, 1) == ImageOk;
    }
    if (name == "thumbnail") {
        GQXThumbnailImage thumb;
        if (thumb.Create(ModeRGB, int16_t(width), int16_t(height), 0, 96, 96) != ImageOk)
            return false;
        std::vector<uint8_t> rows(std::size_t(width) * 3 * 16);
        for (int top = 0; top < height; top += 16) {
            GQRect band{0, int16_t(top), int16_t(width), int16_t(std::min(top + 16, height))};
            if (source.ReadRect(rows.data(), width * 3, &band, ChannelsRGB, 1) != ImageOk ||
                thumb.WriteRect(rows.data(), width * 3, &band, ChannelsRGB, 1, 0) != ImageOk)
                return false;
        }
        const int w = thumb.ThumbnailWidth(), h = thumb.ThumbnailHeight();
        if (!Prepare(result, w, h, reuse))
            return false;
        std::vector<uint8_t> out(std::size_t(w) * h * 3);
        GQRect small{0, 0, int16_t(w), int16_t(h)};
        return thumb.GetPixels(out.data(), w * 3, &small, ChannelsRGB, 1) == ImageOk &&
               result.WriteRect(out.data(), w * 3, &small, ChannelsRGB, 1, 0) == ImageOk;
    }
    return false;
}

} // namespace bench
