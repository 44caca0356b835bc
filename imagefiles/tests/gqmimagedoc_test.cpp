/*
 * Checks what an image document derives from its properties and header: comment, shooting record,
 * flash, quality, maker, thumbnail size and a matching empty image. The tests put raw property
 * values into a fake document without a file and compare the results. The property getters answer
 * 0 when they found a usable value and 1 otherwise, while the header and resolution calls at the
 * end answer 1 for success.
 */
#include "fakepicturefile.h"
#include "filetypecodes.h"
#include "gqxpropertyset.h"

#include "imaging/image/gqxmemoryimage.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GQMImageDoc, CommentSkipsAShortIndentOnly)
{
    // Indents of 5 and 19 spaces are dropped, but one of 25 leaves the caller's text as it was,
    // and so does a comment of spaces alone. The result is 0 in all four cases, so it does not
    // tell whether the text was changed.
    const std::tuple<std::string, int, std::string> cases[] = {
        {std::string(5, ' ') + "word", 0, "word"},
        {std::string(25, ' ') + "word", 0, "kept"},
        {std::string(19, ' ') + "x", 0, "x"},
        {"      ", 0, "kept"},
    };
    for (const auto& [comment, result, shown] : cases) {
        FakePictureFile file;
        // The explicit length of 8 keeps the three zero bytes after the five letters; without it
        // the string would end at the first of them.
        std::string bytes = std::string("ASCII\0\0\0", 8) + comment;
        file.SetProperty(0x169286, PropertyUndefined, uint32_t(bytes.size()), bytes.data());
        GQString out("kept");
        EXPECT_EQ(file.GetComment(out), result) << '"' << comment << '"';
        EXPECT_STREQ(out.CStr(), shown.c_str()) << '"' << comment << '"';
    }
    FakePictureFile none;
    GQString out;
    EXPECT_EQ(none.GetComment(out), 1);
}

TEST(GQMImageDoc, ShootingRecordIsPanoramaOrContinuous)
{
    struct Case {
        uint32_t values[3];
        // The first value selects the kind: 3 gives a panorama with the other two values, 7 and 8,
        // while 1 and 2 give a continuous number taken from the second value. With 0 both getters
        // refuse.
        int panorama;
        int continuous;
    } cases[] = {{{3, 7, 8}, 0, 1}, {{2, 5, 0}, 1, 0}, {{1, 4, 0}, 1, 0}, {{0, 4, 0}, 1, 1}};
    for (const Case& c : cases) {
        FakePictureFile file;
        file.SetProperty(0x160200, PropertyLong, 3, c.values);
        uint32_t a = 0, b = 0, n = 0;
        EXPECT_EQ(file.GetPanoramaInfo(a, b), c.panorama) << c.values[0];
        EXPECT_EQ(file.GetContinuousNumber(n), c.continuous) << c.values[0];
        if (c.panorama == 0) {
            EXPECT_EQ(a, 7u);
            EXPECT_EQ(b, 8u);
        }
        if (c.continuous == 0) {
            EXPECT_EQ(n, c.values[1]);
        }
    }
    // The leading 3 would mean a panorama, but the record has two values instead of three and is
    // refused.
    FakePictureFile wrongForm;
    uint32_t two[2] = {3, 1};
    wrongForm.SetProperty(0x160200, PropertyLong, 2, two);
    uint32_t a, b;
    EXPECT_EQ(wrongForm.GetPanoramaInfo(a, b), 1);
}

TEST(GQMImageDoc, FlashQualityAndMake)
{
    FakePictureFile file;
    // Starting from 7 shows that the later 1 and 0 were really written by the getter. The stored
    // value 5 yields 0 even though its lowest bit is set, so that bit alone does not decide.
    uint16_t fired = 7;
    EXPECT_EQ(file.GetFlash(fired), 1);
    uint16_t one = 1, five = 5;
    file.SetProperty(0x169209, PropertyShort, 1, &one);
    EXPECT_EQ(file.GetFlash(fired), 0);
    EXPECT_EQ(fired, 1);
    file.SetProperty(0x169209, PropertyShort, 1, &five);
    EXPECT_EQ(file.GetFlash(fired), 0);
    EXPECT_EQ(fired, 0);

    uint32_t quality = 0;
    EXPECT_EQ(file.GetQuality(quality), 1);
    file.SetProperty(0x160201, PropertyShort, 1, &five);
    EXPECT_EQ(file.GetQuality(quality), 0);
    EXPECT_EQ(quality, 5u);

    // Seven bytes are the five letters, the written zero and the one the compiler adds to the
    // literal.
    file.SetProperty(0x1010F, PropertyAscii, 7, "Kestr\0");
    GQString make;
    EXPECT_EQ(file.GetMake(make), 0);
    EXPECT_STREQ(make.CStr(), "Kestr");
}

TEST(GQMImageDoc, DefaultThumbnailBoxFollowsExif)
{
    GQXMemoryImage picture;
    // At 100 by 400 the height is the limiting side. Fitting it to 60 scales by 0.15 and gives a
    // width of 15; fitting it to 120 scales by 0.3 and gives 30.
    ASSERT_EQ(picture.Create(ModeRGB, 100, 400, nullptr), 0);
    struct Case {
        uint32_t code;
        uint32_t group; // 99: no property set
        int width, height;
    } cases[] = {
        {FileTypeJPEG, 99, 15, 60},
        {FileTypeJPEG, 0, 15, 60},
        {FileTypeJPEG, 2, 30, 120},
        {FileTypeExifJPEG, 99, 30, 120},
        {FileTypeExifTIFF, 99, 30, 120},
    };
    for (const Case& c : cases) {
        FakePictureFile file(c.code);
        // Group 0 still attaches a property set, so a missing set and a set of group 0 are
        // separate cases.
        if (c.group != 99) {
            auto* set = new GQXPropertySet;
            set->SetGroup(c.group);
            file.SetPropertySet(set);
        }
        // The caller owns the returned thumbnail.
        std::unique_ptr<GQXMemoryImage> thumbnail(file.MakeDefaultThumbnail(&picture, 0));
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->Width(), c.width) << std::hex << c.code << " group " << c.group;
        EXPECT_EQ(thumbnail->Height(), c.height) << std::hex << c.code << " group " << c.group;
    }
}

TEST(GQMImageDoc, HeaderFromImageAndCreateImage)
{
    FakePictureFile file;
    GQXMemoryImage picture;
    ASSERT_EQ(picture.Create(ModeGray, 30, 20, nullptr), 0);
    picture.SetResolution(240);
    EXPECT_EQ(file.SetHeaderFromImage(nullptr), 0);
    EXPECT_EQ(file.SetHeaderFromImage(&picture), 1);
    file.SetHeaderRead(true); // as after a write: CreateImage must not read the (missing) file
    GQXMemoryImage made;
    // The document has no file, so mode, size and resolution of the new image can come only from
    // the header copied from the picture.
    EXPECT_EQ(file.CreateImage(&made), 0);
    EXPECT_EQ(made.Mode(), ModeGray);
    EXPECT_EQ(made.Width(), 30);
    EXPECT_EQ(made.Height(), 20);
    EXPECT_EQ(made.Resolution(), 240);
    uint16_t x = 0, y = 0;
    // Selector 0 gets no resolution here; selector 1 delivers the 240 of the picture for both
    // directions.
    EXPECT_EQ(file.GetResolution(0, x, y), 0);
    EXPECT_EQ(file.GetResolution(1, x, y), 1);
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 240);
}
