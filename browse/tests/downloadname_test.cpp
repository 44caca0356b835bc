/*
 * Checks the numbered names given to downloaded pictures and sounds. MakeDownloadFileName picks
 * one name from the numbers already in the folder, and DownloadDestinations names a whole list of
 * sources in order. Neither creates the files it names, so repeated calls start from the same
 * highest number.
 */
#include "browsefixtures.h"

#include "browse/model/downloadname.h"

#include <gtest/gtest.h>

namespace {

struct DownloadName : ::testing::Test {
    void Files(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            zvtest::WriteFile(folder + name, "x");
    }
    browsetest::QuelvarStrings strings;
    const std::string folder = zvtest::TestHome() + "pictures/";
    DownloadName() { ::mkdir(folder.c_str(), 0700); }
};

} // namespace

TEST_F(DownloadName, NextFreeNumberOfTheExtension)
{
    Files({"PIC00007.JPG", "PIC00012.jpg", "PIC00040.TIF", "PICTURE.JPG", "IMG_0099.JPG"});
    struct Case {
        int offset;
        const char* extension;
        int result;
        const char* name;
    } cases[] = {
        {0, ".JPG", 0, "PIC00013.JPG"},  // PIC00012.jpg counts for .JPG
        {2, ".JPG", 0, "PIC00015.JPG"},
        {0, ".jpg", 0, "PIC00013.jpg"},
        {0, ".wav", 0, "PIC00001.wav"},  // none of that extension yet
        {0, ".TIF", 0, "PIC00041.TIF"},
        {9986, ".JPG", 0, "PIC09999.JPG"},
        {9987, ".JPG", 2, "unchanged"},
    };
    // The highest .JPG number is 12, so offset 0 gives 13 and 9986 gives 9999; 9987 would need
    // 10000, which returns 2 and leaves the name alone. PICTURE.JPG and IMG_0099.JPG do not count.
    for (const Case& c : cases) {
        std::string name = "unchanged";
        EXPECT_EQ(MakeDownloadFileName(folder, c.offset, name, c.extension), c.result) << c.offset << c.extension;
        EXPECT_EQ(name, c.name);
    }
    Files({"PIC09999.JPG"});
    std::string name;
    EXPECT_EQ(MakeDownloadFileName(folder, 0, name, ".JPG"), 2);
    // The call above returned 2 for the same arguments, so missing texts take precedence over
    // used-up numbers.
    platform::SetCurrentStringTable(nullptr);
    EXPECT_EQ(MakeDownloadFileName(folder, 0, name, ".JPG"), 3) << "without its texts";
}

TEST_F(DownloadName, DroppedPicturesNumberOnAndTheSoundFollowsItsPicture)
{
    Files({"PIC00007.JPG"});
    const std::string cam = "/cache/drop/";
    // dsc2.WAV shares number 9 with DSC2.JPG although the case differs, and it uses up no number
    // itself: DSC3 gets 10.
    EXPECT_EQ(DownloadDestinations({cam + "DSC1.JPG", cam + "DSC2.JPG", cam + "dsc2.WAV", cam + "DSC3.JPG"}, folder),
              (std::vector<std::string>{folder + "PIC00008.JPG", folder + "PIC00009.JPG", folder + "PIC00009.wav",
                                        folder + "PIC00010.JPG"}));
    // A sound that follows another picture than its own is numbered as a sound.
    EXPECT_EQ(DownloadDestinations({cam + "DSC1.JPG", cam + "DSC2.WAV"}, folder),
              (std::vector<std::string>{folder + "PIC00008.JPG", folder + "PIC00001.WAV"}));
}

// Past the last free number the rest keep their own names: never another picture's destination.
TEST_F(DownloadName, PastTheLastNumberPicturesKeepTheirNames)
{
    Files({"PIC09998.JPG"});
    const std::string cam = "/cache/drop/";
    // A.JPG takes 9999, the last number. B.WAV stays with its picture and keeps its own name too,
    // instead of becoming PIC00001.
    EXPECT_EQ(DownloadDestinations({cam + "A.JPG", cam + "B.JPG", cam + "B.WAV", cam + "C.JPG"}, folder),
              (std::vector<std::string>{folder + "PIC09999.JPG", folder + "B.JPG", folder + "B.WAV", folder + "C.JPG"}));
}
