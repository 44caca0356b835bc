#pragma once
// Quelvar started as the program starts it (without Uplinker), for tests of its windows.
#include "quelvartesting.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqrect.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/resourcetables/bitmapresources.h"
#include "platform/resourcetables/resourcestrings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

const platform::StringTable& quelvar_strings();
const platform::BitmapTable& quelvar_bitmaps();

struct QuelvarStarted : ::testing::Test {
    int argc = 1;
    char name[8] = "quelvar";
    char* argv[2] = {name, nullptr};
    bool resources = (platform::SetCurrentStringTable(&quelvar_strings()),
                      platform::SetCurrentBitmapTable(&quelvar_bitmaps()), true);
    QuelvarApplicationWithoutUplinker app {argc, argv};

    // What a test sets before the program starts (settings, folders).
    virtual void Prepare() {}
    void SetUp() override
    {
        Prepare();
        ASSERT_TRUE(app.InitInstance());
    }
};

namespace quelvartest {

// A BMP picture of bands of colour (tone picks the colour), so thumbnails
// show something; the path back.
inline std::string WriteBitmap(const std::string& path, int width, int height, int tone = 0)
{
    std::unique_ptr<GQXDocumentFile> writer(GQXBMPImageDocFile::CreateGQXBMPImageDocFile());
    GQXDiskFile file {GQPathString(path.c_str())};
    writer->SetFile(&file);
    GQXMemoryImage picture;
    EXPECT_EQ(picture.Create(ModeRGB, width, height, nullptr), 0);
    std::vector<uint8_t> pixels(std::size_t(width) * height * 3);
    for (std::size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = uint8_t((p % 3 == std::size_t(tone % 3) ? 200 : 40) + (p / 3 % width) * 50 / width);
    const GQRect all {0, 0, int16_t(width), int16_t(height)};
    EXPECT_EQ(picture.WriteRaw(pixels.data(), width * 3, &all, ChannelsRGB, 0), 0);
    EXPECT_EQ(static_cast<GQXBMPImageDocFile&>(*writer).WriteImage(&picture, nullptr), 0);
    return path;
}

} // namespace quelvartest
