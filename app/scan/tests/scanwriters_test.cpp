// The program's writers of scanned files, fed rows the way a source feeds
// them: whole files hold the rows, and a device failing part way leaves no file.
#include "scantesting.h"
#include "scanwriters.h"

#include "imagefiles/gqxbmpimagedocfile.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/gqxtiffimagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/twain/filewriters.h"

#include <filesystem>

namespace {

// Rows of a gray or colour ramp; fails at row failAt.
struct RampRows : platform::twain::RowReader {
    RampRows(const platform::twain::PictureFormat& format, int failAt) : format(format), failAt(failAt) {}
    bool ReadRow(uint8_t* row) override
    {
        // Tested before anything is written, so a failing call leaves both the buffer and next
        // untouched, and next stays the number of rows delivered.
        if (next == failAt)
            return false;
        const int bytes = format.width * format.bitsPerPixel / 8;
        for (int i = 0; i < bytes; ++i)
            row[i] = uint8_t(i * 3 + next * 7);
        ++next;
        return true;
    }
    platform::twain::PictureFormat format;
    int failAt;
    int next = 0;
};

struct WriterCase {
    const char* what;
    TW_UINT16 format;
    // Creates the document that reads the written file back; the writer itself is chosen by
    // format.
    GQXDocumentFile* (*make)();
    int bits;
    bool lossless;
};

// The first column becomes the end of the test's name, so the entries must stay unique and use
// only characters GoogleTest accepts there.
const WriterCase kWriters[] = {
    {"TiffRgb", TWFF_TIFF, &GQXTiffImageDocFile::CreateGQXTiffImageDocFile, 24, true},
    {"TiffGray", TWFF_TIFF, &GQXTiffImageDocFile::CreateGQXTiffImageDocFile, 8, true},
    {"BmpRgb", TWFF_BMP, &GQXBMPImageDocFile::CreateGQXBMPImageDocFile, 24, true},
    {"JpegRgb", TWFF_JFIF, &GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, 24, false},
    {"JpegGray", TWFF_JFIF, &GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, 8, false},
};

class ScanWriterTest : public scantest::ScanTest, public ::testing::WithParamInterface<WriterCase> {
protected:
    // The default member initialisers below run after the base class is constructed and before
    // this body.
    ScanWriterTest() { scan::RegisterScanWriters(); }
    std::string folder = platform::CacheFolder() + "scans/";
    // At 300 pixels a row takes 900 bytes in colour and 300 in gray, both multiples of 4, so BMP
    // rows need no padding.
    platform::twain::PictureFormat format {300, 70, GetParam().bits, 150};
};

TEST_P(ScanWriterTest, WritesEveryRowInOrder)
{
    std::filesystem::create_directories(folder);
    const std::string path = folder + "scan";
    RampRows rows(format, -1);
    ASSERT_TRUE(platform::twain::MakePictureWriter(GetParam().format)->Write(format, rows, path));
    // The ramp has no end of its own, so a writer asking for one row too many would leave next at
    // 71.
    EXPECT_EQ(rows.next, format.height);
    std::unique_ptr<GQXMemoryImage> picture = scantest::ReadPictureFile(GetParam().make, path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), format.width);
    EXPECT_EQ(picture->Height(), format.height);
    std::vector<uint8_t> expected;
    RampRows again(format, -1);
    // Rows are joined without padding, so the size check below also requires PixelsOf to give
    // tightly packed rows.
    std::vector<uint8_t> row(std::size_t(format.width * format.bitsPerPixel / 8));
    for (int y = 0; y < format.height; ++y) {
        again.ReadRow(row.data());
        expected.insert(expected.end(), row.begin(), row.end());
    }
    const std::vector<uint8_t> pixels = scantest::PixelsOf(*picture);
    ASSERT_EQ(pixels.size(), expected.size());
    if (GetParam().lossless) {
        EXPECT_TRUE(pixels == expected);
    } else { // the ramp's first row and last row survive the encoding roughly
        // The two bytes compared are 0 at the start and, at the end, 108 in colour (899 * 3 + 69 *
        // 7, modulo 256) or 100 in gray.
        for (std::size_t i : {std::size_t(0), expected.size() - 1})
            EXPECT_NEAR(pixels[i], expected[i], 24) << i;
    }
}

TEST_P(ScanWriterTest, ADeviceFailingPartWayLeavesNoFile)
{
    std::filesystem::create_directories(folder);
    const std::string path = folder + "scan";
    // With 70 rows, rows 0 to 34 are delivered and the 36th call fails.
    RampRows rows(format, format.height / 2);
    EXPECT_FALSE(platform::twain::MakePictureWriter(GetParam().format)->Write(format, rows, path));
    EXPECT_TRUE(zvtest::FilesIn(folder).empty()) << "neither the file nor a temporary one";
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanWriterTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.what); });

} // namespace
