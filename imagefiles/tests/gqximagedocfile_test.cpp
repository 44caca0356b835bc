/*
 * Exercises GQXImageDocFile through FakePictureFile, whose pictures are encoded into a memory file
 * here. The tests go from plain answers, the result code of a status and the mode an image can be
 * stored in, to the header, the thumbnail made from the picture and the fitting of a rectangle.
 * Status, header and loaded image are state of the file object, so each test makes its own and
 * gives it bytes with SetFile before asking about a picture.
 */
#include "fakepicturefile.h"

#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"

#include <gtest/gtest.h>

namespace {

GQXMemoryFile PictureBytes(int width, int height, ColourMode mode, uint8_t value = 128)
{
    // Every mode but RGB gets one byte per pixel, ModeGray4 included: 50 x 40 needs 2000 bytes, in
    // RGB 6000.
    int bytes = mode == ModeRGB ? 3 : 1;
    std::string data = FakePictureFile::Encode("FAKE", width, height, mode,
                                               std::vector<uint8_t>(std::size_t(width) * height * bytes, value));
    return GQXMemoryFile(data.data(), uint32_t(data.size()));
}

} // namespace

TEST(GQXImageDocFile, StatusGivesTheResultCode)
{
    FakePictureFile file;
    // Cancelled and no memory have codes of their own, 2 and 3. The other errors in the table
    // share 8, the bare number 7 among them.
    const std::pair<EImageError, int> cases[] = {{ImageErrorNone, 0},  {ImageErrorCancelled, 2},
                                                 {ImageErrorNoMemory, 3}, {EImageError(7), 8},
                                                 {ImageErrorOpen, 8},  {ImageErrorSizeNotAllowed, 8}};
    for (auto [detail, result] : cases) {
        EXPECT_EQ(file.SetStatus(detail), result) << detail;
        EXPECT_EQ(file.GetStatus(), detail);
    }
}

TEST(GQXImageDocFile, WritableModes)
{
    FakePictureFile file;
    const std::tuple<uint32_t, int, uint32_t> cases[] = {
        {ModeGray, 1, ModeGray}, {ModeRGB, 1, ModeRGB},   {ModeBilevel, 0, ModeGray}, {ModeGray4, 0, ModeGray},
        {ModeIndexed, 0, ModeRGB}, {ModeCMYK, 0, ModeRGB}, {11, 0, ModeRGB},
    };
    for (auto [mode, answer, stored] : cases) {
        uint32_t out = 99;
        EXPECT_EQ(file.GetWritableMode(mode, out), answer) << mode;
        EXPECT_EQ(out, stored) << mode;
    }
}

TEST(GQXImageDocFile, HeaderIsReadOnceAndACopyReadsItAgain)
{
    GQXMemoryFile bytes = PictureBytes(4, 3, ModeGray);
    FakePictureFile file;
    file.SetFile(&bytes);
    EXPECT_EQ(file.GetWidth(), 4); // the header not yet read through ReadHeader: read each time
    EXPECT_EQ(file.GetHeight(), 3);
    // The width and the height cost one read each. The first ReadHeader below adds the third and
    // the second adds none, so the GetWidth after them has to answer from what was kept.
    EXPECT_EQ(file.headerReads, 2);
    EXPECT_EQ(file.ReadHeader(nullptr), 0);
    EXPECT_EQ(file.ReadHeader(nullptr), 0);
    EXPECT_EQ(file.GetWidth(), 4);
    EXPECT_EQ(file.headerReads, 3);
    uint16_t h = 0, w = 0;
    file.QuerySize(h, w);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(w, 4);

    std::unique_ptr<GQXDocumentFile> copy(file.Clone());
    EXPECT_FALSE(static_cast<FakePictureFile&>(*copy).IsHeaderRead());
}

TEST(GQXImageDocFile, ThumbnailModeAndSize)
{
    // The longer side comes down to 96 and the other follows: 200 x 100 gives 100 * 96 / 200 = 48
    // rows.
    const std::tuple<ColourMode, int, int, ColourMode, int, int> cases[] = {
        {ModeGray, 200, 100, ModeGray, 96, 48},
        {ModeGray4, 50, 40, ModeRGB, 50, 40}, // never enlarged
        {ModeRGB, 100, 400, ModeRGB, 24, 96},
    };
    for (auto [mode, w, h, thumbMode, tw, th] : cases) {
        GQXMemoryFile bytes = PictureBytes(w, h, mode, 9);
        FakePictureFile file;
        file.SetFile(&bytes);
        ASSERT_EQ(file.MakeThumbnail(nullptr), 0) << mode;
        GQXImage* thumbnail = file.GetLoadedImage();
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->Mode(), thumbMode) << mode;
        EXPECT_EQ(thumbnail->Width(), tw) << mode;
        EXPECT_EQ(thumbnail->Height(), th) << mode;
    }
}

TEST(GQXImageDocFile, FailedThumbnailKeepsThePreviousOne)
{
    std::string garbage = "not a picture";
    GQXMemoryFile bytes(garbage.data(), uint32_t(garbage.size()));
    FakePictureFile file;
    file.SetFile(&bytes);
    auto* previous = new GQXMemoryImage;
    previous->Create(ModeGray, 2, 2, nullptr);
    // The test never deletes this image and compares it by address below: a failed attempt must
    // leave the very same object in place.
    file.SetLoadedImage(previous);
    EXPECT_EQ(file.MakeThumbnail(nullptr), ImageResultFailed);
    EXPECT_EQ(file.GetStatus(), ImageErrorBadContent);
    EXPECT_EQ(file.GetLoadedImage(), previous);
}

TEST(GQXImageDocFile, FitRectToImageCentresInASquareBox)
{
    FakePictureFile file;
    GQRect box {0, 0, 96, 96};
    file.FitRectToImage(box); // no image: unchanged
    EXPECT_TRUE(box.Equals(GQRect {0, 0, 96, 96}));

    // The longer side fills the box and the spare room is halved: 60 x 120 becomes 48 x 96,
    // leaving 24 columns on each side, hence left 24 and right 72.
    const std::tuple<int, int, GQRect> cases[] = {
        {60, 120, GQRect {24, 0, 72, 96}},
        {120, 60, GQRect {0, 24, 96, 72}},
        {50, 50, GQRect {0, 0, 96, 96}},
    };
    for (auto [w, h, expected] : cases) {
        auto* image = new GQXMemoryImage;
        image->Create(ModeGray, int16_t(w), int16_t(h), nullptr);
        file.SetLoadedImage(image);
        GQRect r {0, 0, 96, 96};
        file.FitRectToImage(r);
        EXPECT_TRUE(r.Equals(expected)) << w << "x" << h << ": " << r.left << "," << r.top << "," << r.right << ","
                                        << r.bottom;
    }
}
