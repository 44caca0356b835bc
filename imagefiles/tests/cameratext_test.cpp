/*
 * Checks how a JPEG document reads and writes camera metadata kept as lines of text in an APP12
 * segment. CameraData lays out such a segment, CameraFile splices it into a plain JPEG, and the
 * tests look the values up by number in two property sets, the camera's own and the general one.
 * The saving tests write through one document and read with a fresh one, so a value held only in
 * memory cannot hide a loss in the file. Offsets are fixed by the layout: the text starts at byte
 * 34 and the user area follows it directly.
 */
#include "filetypecodes.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegfixtures.h"
#include "propertyadders.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using jpegtest::AppSegment;
using jpegtest::Spliced;

namespace {

std::unique_ptr<GQXJPEGImageDocFile> NewJpeg()
{
    return std::unique_ptr<GQXJPEGImageDocFile>(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
}

std::unique_ptr<GQXJPEGImageDocFile> OnDisk(const std::string& path)
{
    auto file = NewJpeg();
    GQXDiskFile disk{GQPathString(path.c_str())};
    file->SetFile(&disk);
    return file;
}

// The memory file ends with this function, so the document must not depend on it after SetFile;
// the same holds for the disk file above.
std::unique_ptr<GQXJPEGImageDocFile> InMemory(const std::string& bytes)
{
    auto file = NewJpeg();
    GQXMemoryFile memory(bytes.data(), uint32_t(bytes.size()));
    file->SetFile(&memory);
    return file;
}

// Encoded once and then held in the static string, so later tests do not need base.jpg to be there
// still.
const std::string& BaseJpeg()
{
    static const std::string bytes = zvtest::ReadFile(jpegtest::Cjpeg("base.jpg", jpegtest::Pattern(32, 24, 3), {}));
    return bytes;
}

// Even with a and b at zero the reader yields a panorama flag, so the case that wants a segment
// without values also sets size to 0.
struct UserArea {
    std::string comment;  // up to 118 bytes, the rest zero
    uint8_t a = 0, b = 0; // panorama bytes
    uint8_t size = 0xFF;
};

// Segment data laid out as the camera writes it: make field, distance line,
// text, then the user area.
std::string CameraData(const std::string& text, const UserArea& user = {})
{
    std::string make = "KESTRIN DC-200";
    // Blanks up to 27 bytes and a NUL make a field of 28.
    make.resize(27, ' ');
    make += '\0';
    char distance[8];
    // The number is the text's length plus 256, padded to four places: a text of 300 bytes gives "
    // 556" and the line break. These 6 bytes put the text at 28 + 6 = 34.
    std::snprintf(distance, sizeof distance, "%4d\r\n", int(text.size() + 256));
    // The size byte, 17 bytes, the comment's 118, five lines of 18, two panorama bytes and 6 more:
    // 234 in all. The comment thus starts at 18, the lines at 136 and the panorama bytes at 226.
    std::string area(1 + 17 + 118 + 90 + 2 + 6, '\0');
    area[0] = char(user.size);
    // Replaces as many bytes as it puts in, so the area keeps its length and the later offsets
    // hold.
    area.replace(18, user.comment.size(), user.comment);
    for (int line = 0; line < 5; ++line)
        area.replace(136 + 18 * line, 18, std::string(16, ' ') + "\r\n");
    area[226] = char(user.a);
    area[227] = char(user.b);
    // The visible characters are 9; a length of 10 takes in the literal's closing NUL as well.
    return make + distance + text + area + std::string("\r\n[end]\r\n", 10);
}

std::string CameraFile(const std::string& data) { return Spliced(BaseJpeg(), AppSegment(0xEC, data)); }

// Gives the raw bytes whatever the type, with the closing NUL when one is stored. Expected strings
// therefore carry explicit lengths, and a SHORT or RATIONAL can be compared byte by byte.
std::string Text(const GQXProperty* p)
{
    const uint8_t* buffer = nullptr;
    if (!p || p->GetBuffer(buffer) != 0)
        return "<none>";
    return std::string(reinterpret_cast<const char*>(buffer), p->GetByteSize());
}

uint32_t Number(const GQXProperty* p)
{
    uint32_t v = 0;
    // A missing or non-numeric value gives a number that no test expects, so it cannot pass for a
    // real 0.
    if (!p || p->GetUnsigned(v) != 0)
        return 0xDEADBEEF;
    return v;
}

std::vector<uint32_t> Longs(const GQXProperty* p)
{
    const uint8_t* buffer = nullptr;
    if (!p || p->GetBuffer(buffer) != 0)
        return {};
    // Only whole groups of four bytes count. A RATIONAL gives two numbers, numerator first, and
    // two SHORTs together give one.
    std::vector<uint32_t> values(p->GetByteSize() / 4);
    std::memcpy(values.data(), buffer, values.size() * 4);
    return values;
}

double Real(const GQXProperty* p)
{
    // Stays -1 when there is no property.
    double v = -1;
    if (p)
        p->GetDouble(v);
    return v;
}

// TimeDate=0 is a real time, the start of 1970; a missing time is written as -1.
const std::string kPictureInfo = "[picture info]\r\nTimeDate=0\r\nShutter=125\r\nFlash=1\r\nResolution=2\r\n"
                                 "Protect=0\r\nContTake=0\r\nImageSize=640-480\r\nColorMode=1\r\nFNumber=F2.8\r\n"
                                 "Zoom=x3.0\r\nMacro=1\r\n";
const std::string kCameraInfo = "[camera info]\r\nType=DC-200\r\nSerial#=A1234\r\nVersion=1.02\r\nID=CAM7\r\n";

// A camera file with this segment data, read whole, changed by change and
// saved again under copy; the document, or null when a step failed.
std::unique_ptr<GQXJPEGImageDocFile> SavedAgain(const std::string& data, const std::string& copy,
                                                const std::function<void(GQXJPEGImageDocFile&)>& change = {})
{
    std::string source = zvtest::TestHome() + "camera.jpg";
    zvtest::WriteFile(source, CameraFile(data));
    auto doc = OnDisk(source);
    GQXMemoryImage image;
    // The order matters: the image is made from the header and the pixels go into that image. The
    // first failure skips the rest.
    if (doc->ReadHeader(nullptr) != 0 || doc->CreateImage(&image) != 0 || doc->ReadImage(&image, nullptr) != 0)
        return nullptr;
    if (change)
        change(*doc);
    GQXDiskFile target{GQPathString(copy.c_str())};
    // Pointing the document at another file after reading makes this a save under a new name: the
    // metadata read from the source goes along, with whatever change did to it.
    doc->SetFile(&target);
    if (doc->WriteImage(&image, nullptr) != 0)
        return nullptr;
    return doc;
}

} // namespace

TEST(CameraText, ReadsTheValuesIntoBothSets)
{
    // Twenty characters and 98 blanks fill the 118 bytes exactly.
    std::string comment = "Birthday at the lake" + std::string(98, ' ');
    std::string file = CameraFile(CameraData(kPictureInfo + kCameraInfo + "[user]", {comment, 2, 5}));
    auto doc = InMemory(file);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetKind(), JPEGKindCameraText);
    EXPECT_EQ(doc->GetFormatId(), FileTypeJPEG);

    const GQXPropertySet* text = doc->GetMetadataPropertySet();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetGroup(), 1u);
    EXPECT_EQ(Number(text->Find(0xC0010)), 0u);
    EXPECT_EQ(Number(text->Find(0xC0011)), 125u);
    EXPECT_EQ(Number(text->Find(0xC0012)), 1u);
    EXPECT_EQ(Number(text->Find(0xC001A)), 1u);
    // Two SHORTs share four bytes, so Longs counts one value. Low byte first, 640 is 80 02 and 480
    // is E0 01.
    EXPECT_EQ(Longs(text->Find(0xC0016)).size(), 1u); // two SHORTs: 640, 480
    EXPECT_EQ(Text(text->Find(0xC0016)), std::string("\x80\x02\xE0\x01", 4));
    EXPECT_DOUBLE_EQ(Real(text->Find(0xC0018)), 2.8);
    EXPECT_DOUBLE_EQ(Real(text->Find(0xC0019)), 3.0);
    EXPECT_EQ(Text(text->Find(0xC0020)), std::string("DC-200\0", 7));
    EXPECT_EQ(Text(text->Find(0xC001E)).size(), 118u);
    EXPECT_EQ(Number(text->Find(0xC001B)), 1u);
    // The camera's set keeps the two panorama bytes as they came, 2 and 5, behind a flag that is
    // 1.
    EXPECT_EQ(Number(text->Find(0xC001C)), 2u);
    EXPECT_EQ(Number(text->Find(0xC001D)), 5u);
    EXPECT_EQ(Text(text->Find(0xC0001)), std::string("KESTRIN DC-200") + std::string(13, ' ') + '\0');

    const GQXPropertySet* props = doc->GetPropertySet();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->GetGroup(), 1u);
    EXPECT_EQ(Text(props->Find(0x1010F)), std::string("KESTRIN DC-200") + std::string(13, ' ') + '\0');
    EXPECT_EQ(Text(props->Find(0x10132)), std::string("1970:01:01 00:00:00\0", 20));
    // The camera counts the shutter in microseconds.
    EXPECT_EQ(Longs(props->Find(0x16829A)), (std::vector<uint32_t>{125, 1000000}));
    // One decimal gives tenths, 28/10 for F2.8, while x3.0 is whole already and stays 3/1.
    EXPECT_EQ(Longs(props->Find(0x16829D)), (std::vector<uint32_t>{28, 10}));
    EXPECT_EQ(Longs(props->Find(0x160204)), (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(Number(props->Find(0x169209)), 1u);
    EXPECT_EQ(Number(props->Find(0x160201)), 2u);
    EXPECT_EQ(Number(props->Find(0x160203)), 1u);
    EXPECT_EQ(Number(props->Find(0x160202)), 1u);
    EXPECT_EQ(Text(props->Find(0x160207)), std::string("DC-200\0", 7));
    EXPECT_EQ(Text(props->Find(0xC0021)), std::string("A1234\0", 6));
    EXPECT_EQ(Text(props->Find(0x10131)), std::string("1.02\0", 5));
    EXPECT_EQ(Text(props->Find(0x160209)), std::string("CAM7\0", 5));
    // The general set holds the panorama as three numbers: 3, then the second byte, then the
    // first.
    EXPECT_EQ(Longs(props->Find(0x160200)), (std::vector<uint32_t>{3, 5, 2}));

    // The comment without its trailing blanks, and where its 118 bytes lie in the file.
    const GQXProperty* userComment = props->Find(0x169286);
    EXPECT_EQ(Text(userComment), "Birthday at the lake");
    uint32_t offset = 0, length = 0;
    ASSERT_NE(userComment, nullptr);
    // The offset counts from the start of the file, not of the segment, and the length is that of
    // the stored field although the value itself is only 20 bytes long.
    userComment->GetStoredLocation(offset, length);
    EXPECT_EQ(length, 118u);
    EXPECT_EQ(file.substr(offset, 118), comment);
}

TEST(CameraText, SingleValuesAndWhatIsIgnored)
{
    // The flag cameraSet tells which of the two sets to search, as some values are refused in one
    // form and converted in the other.
    struct Case {
        const char* what;
        std::string text;
        PropertyId id;
        std::string expected; // "<none>" when the value is not there
        bool cameraSet;
    };
    // A size that does not parse is dropped, not guessed. F3.125 becomes 3125/1000, low byte first
    // 35 0C and E8 03, and F4 becomes 4/1. Forty letters are cut to 31 and a NUL.
    const Case cases[] = {
        {"size with six digits before the hyphen", "ImageSize=123456-480\r\nFlash=0\r\n", 0xC0016, "<none>", true},
        {"size without a hyphen", "ImageSize=640x480\r\nFlash=0\r\n", 0xC0016, "<none>", true},
        {"no time", "TimeDate=-1\r\n", 0x10132, "<none>", false},
        {"a line value is cut at 31 characters", "[camera info]\r\nType=" + std::string(40, 'T') + "\r\n", 0xC0020,
         std::string(31, 'T') + '\0', true},
        {"an f-number with three decimals", "FNumber=F3.125\r\n", 0x16829D, std::string("\x35\x0C\0\0\xE8\x03\0\0", 8),
         false},
        {"a whole f-number", "FNumber=F4\r\n", 0x16829D, std::string("\x04\0\0\0\x01\0\0\0", 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The valid Macro line in front gives the picture part one usable value whatever becomes
        // of the line under test.
        std::string text = "[picture info]\r\nMacro=0\r\n" + c.text + "[user]";
        auto doc = InMemory(CameraFile(CameraData(text)));
        ASSERT_EQ(doc->ReadHeader(nullptr), 0);
        const GQXPropertySet* set = c.cameraSet ? doc->GetMetadataPropertySet() : doc->GetPropertySet();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Text(set->Find(c.id)), c.expected);
    }
}

// The 13 characters are followed by 105 zero bytes. Only blanks are trimmed from the end, so the
// count stays 118.
TEST(CameraText, CommentEndingInZeroBytesKeepsAllItsBytes)
{
    auto doc = InMemory(CameraFile(CameraData(kPictureInfo + "[user]", {"Short comment"})));
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    const GQXProperty* comment = doc->GetProperty(0x169286);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->GetCount(), 118u);
    // No panorama: the flag says so and no shooting mode is made up.
    EXPECT_EQ(Number(doc->GetMetadataPropertySet()->Find(0xC001B)), 0u);
    EXPECT_EQ(doc->GetProperty(0x160200), nullptr);
}

// A segment that cannot be used must not fail the file: the header still reads, the kind is plain
// and neither property set is made.
TEST(CameraText, SegmentsThatAreSkipped)
{
    const std::string plain = BaseJpeg();
    struct Case {
        const char* what;
        std::string segment;
    };
    // The length of 2 is an empty segment, since a JPEG segment's length counts its own two bytes.
    // In the case with the short rest, MAKE and its NUL leave 4 of 9 bytes.
    const Case cases[] = {
        {"length below 10", AppSegment(0xEC, "[picture")},
        {"length of 2", AppSegment(0xEC, "")},
        {"no picture info", AppSegment(0xEC, CameraData("[camera info]\r\nType=X\r\n[user]"))},
        {"fewer than 9 bytes after the make", AppSegment(0xEC, std::string("MAKE\0[pic", 9))},
        {"a header without values", AppSegment(0xEC, CameraData("[picture info]\r\n[user]", {"", 0, 0, 0}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = InMemory(Spliced(plain, c.segment));
        ASSERT_EQ(doc->ReadHeader(nullptr), 0);
        EXPECT_EQ(doc->GetKind(), JPEGKindPlain);
        EXPECT_EQ(doc->GetFormatId(), FileTypeJPEG);
        EXPECT_EQ(doc->GetMetadataPropertySet(), nullptr);
        EXPECT_EQ(doc->GetPropertySet(), nullptr);
        // The width comes from a later segment, so parsing went on at the right place after the
        // skip.
        EXPECT_EQ(doc->Width(), 32);
    }
}

// A user area whose size byte promises more than the segment holds: every
// step stops at the segment's end (ASan would see a read past it).
TEST(CameraText, UserAreaNeverReadsPastTheSegment)
{
    const std::string text = kPictureInfo + "[user]";
    std::string full = CameraData(text, {"Comment", 1, 1});
    // The make field's 28 bytes, the distance line's 6 and the text lie before the user area.
    const std::size_t userStart = 28 + 6 + text.size();
    // The cuts fall around the borders of the fields: at 136 the comment, bytes 18 to 135, is just
    // complete, and at 227 the second panorama byte is still missing, so no flag is expected.
    for (std::size_t keep : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(17), std::size_t(100),
                             std::size_t(136), std::size_t(200), std::size_t(227)}) {
        SCOPED_TRACE(keep);
        // AppSegment is given the shortened data, so the segment ends at the cut while the size
        // byte inside still says 0xFF.
        std::string data = full.substr(0, userStart + keep);
        auto doc = InMemory(CameraFile(data));
        ASSERT_EQ(doc->ReadHeader(nullptr), 0);
        EXPECT_EQ(doc->GetKind(), JPEGKindCameraText);
        EXPECT_EQ(doc->GetProperty(0x169286) != nullptr, keep >= 136);
        EXPECT_EQ(doc->GetMetadataPropertySet()->Find(0xC001B) != nullptr, keep >= 228);
    }
}

// Writes a file through the template document, checks its segment byte by byte, and reads it back
// with an ordinary JPEG document, which must recognise it as a template.
TEST(CameraText, TemplateRoundTrip)
{
    std::string path = zvtest::TestHome() + "template.jpg";
    std::unique_ptr<GQXJPEGImageDocFile> doc(
        static_cast<GQXJPEGImageDocFile*>(GQXJFIFTemplateImageDocFile::CreateGQXJFIFTemplateImageDocFile()));
    GQXDiskFile disk{GQPathString(path.c_str())};
    doc->SetFile(&disk);
    // The count of 8 includes the closing NUL. In the segment the name is filled up with blanks to
    // 27 bytes instead.
    doc->SetProperty(0x1010F, PropertyAscii, 8, "KESTRIN");
    doc->SetProperty(0x169286, PropertyAscii, 6, "hello");
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 640, 480, nullptr), 0);
    ASSERT_EQ(doc->WriteImage(&image, nullptr), 0);

    std::string bytes = zvtest::ReadFile(path);
    std::vector<jpegtest::Segment> segments = jpegtest::Segments(bytes);
    auto app12 = std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.marker == 0xEC; });
    ASSERT_NE(app12, segments.end());
    const std::string& data = app12->data;
    ASSERT_EQ(data.size(), 1008u);
    EXPECT_EQ(data.substr(0, 28), std::string("KESTRIN") + std::string(20, ' ') + '\0');
    // The length of the text, from byte 34 up to and including the [user] mark. Added to 34 it
    // gives the start of the user area, so 52 + t is the comment at its byte 18 and 170 + t the
    // blank lines at its byte 136.
    std::size_t t = data.find("[user]") + 6 - 34;
    EXPECT_EQ(data.substr(28, 6), " " + std::to_string(t + 256) + "\r\n");
    // The leading line breaks make sure that a whole line is found and not the tail of another.
    // PicLen stays open because its number depends on the encoded picture.
    for (const char* line :
         {"\r\nTimeDate=-1\r\n", "\r\nResolution=1\r\n", "\r\nProtect=1\r\n", "\r\nImageSize=640-480\r\n",
          "\r\nColorMode=1\r\n", "[camera info]\r\nType=TMPL\r\n", "\r\nSerial#=TMP\r\n", "[diag info]\r\nPicLen="})
        EXPECT_NE(data.find(line), std::string::npos) << line;
    EXPECT_EQ(data.find("Version="), std::string::npos);
    // User area: size byte, the comment at its place, the end and file-info marks.
    EXPECT_EQ(uint8_t(data[34 + t]), 0xFF);
    EXPECT_EQ(data.substr(52 + t, 6), std::string("hello\0", 6));
    EXPECT_EQ(data.substr(170 + t, 18), std::string(16, ' ') + "\r\n");
    // The mark starts 256 bytes after the user area, which is the 256 that the distance line adds.
    // The length of 21 takes in the NUL in the middle.
    EXPECT_EQ(data.substr(290 + t, 21), std::string("\r\n[end]\r\n\0[file info]", 21));
    EXPECT_EQ(data.substr(311 + t, 2), std::string("\xA8\0", 2));
    // The picture length counts every byte after the segment.
    std::size_t after = app12->offset + 4 + data.size();
    std::size_t picLen = data.find("PicLen=") + 7;
    EXPECT_EQ(std::stoul(data.substr(picLen, 6)), bytes.size() - after);

    auto back = OnDisk(path);
    ASSERT_EQ(back->ReadHeader(nullptr), 0);
    std::unique_ptr<GQXDocumentFile> clone(doc->Clone());
    // A clone has to stay a template and must not fall back to the plain JPEG type.
    EXPECT_EQ(clone->GetFormatId(), FileTypeCameraTemplate);
    EXPECT_EQ(back->GetKind(), JPEGKindCameraTemplate);
    EXPECT_EQ(back->GetFormatId(), FileTypeCameraTemplate);
    EXPECT_EQ(Text(back->GetProperty(0x160207)), std::string("TMPL\0", 5));
    EXPECT_EQ(Text(back->GetProperty(0xC0021)), std::string("TMP\0", 4));
    EXPECT_EQ(Number(back->GetMetadataPropertySet()->Find(0xC0014)), 1u);
    // The time was written as -1, which has to come back as no date at all and not as the last
    // second of 1969.
    EXPECT_EQ(back->GetProperty(0x10132), nullptr);
    EXPECT_EQ(Text(back->GetProperty(0x1010F)), std::string("KESTRIN") + std::string(20, ' ') + '\0');
}

// A camera text file saved again keeps what the camera said.
// One document read again after its file lost the camera segment: the
// earlier camera text must not stay behind and be written into the next save.
TEST(CameraText, ReadingAgainDropsAnEarlierCameraText)
{
    std::string path = zvtest::TestHome() + "again.jpg";
    zvtest::WriteFile(path, CameraFile(CameraData(kPictureInfo + "[user]")));
    auto doc = OnDisk(path);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    ASSERT_NE(doc->GetMetadataPropertySet(), nullptr);

    zvtest::WriteFile(path, BaseJpeg());
    doc->SetHeaderRead(false); // as after a picture was written through it
    // The plain file has no segment that could replace the old values, so they vanish only if
    // reading clears them itself.
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetKind(), JPEGKindPlain);
    EXPECT_EQ(doc->GetMetadataPropertySet(), nullptr);
}

TEST(CameraText, CameraFileSavedAgainKeepsItsValues)
{
    std::string copy = zvtest::TestHome() + "copy.jpg";
    // The user area holds "Lake" and zero bytes up to 118, so the comment comes back longer than
    // four characters; the checks compare its first five bytes.
    auto doc = SavedAgain(CameraData(kPictureInfo + kCameraInfo + "[user]", {"Lake"}), copy);
    ASSERT_NE(doc, nullptr);

    auto back = OnDisk(copy);
    ASSERT_EQ(back->ReadHeader(nullptr), 0);
    EXPECT_EQ(back->GetKind(), JPEGKindCameraText);
    const GQXPropertySet* text = back->GetMetadataPropertySet();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Number(text->Find(0xC0010)), 0u);
    EXPECT_EQ(Number(text->Find(0xC0011)), 125u);
    EXPECT_EQ(Text(back->GetProperty(0x10132)), std::string("1970:01:01 00:00:00\0", 20));
    EXPECT_EQ(Text(back->GetProperty(0x160209)), std::string("CAM7\0", 5));
    EXPECT_EQ(Text(back->GetProperty(0x10131)), std::string("1.02\0", 5));
    EXPECT_EQ(Number(back->GetProperty(0x160201)), 2u);
    EXPECT_EQ(Text(back->GetProperty(0x169286)).substr(0, 5), std::string("Lake\0", 5));

    // The comment's place in the saved file is known: a change goes there.
    std::string saved = zvtest::ReadFile(copy);
    // No save follows: setting the comment is enough to change the file, because the document
    // still points at the copy and knows where the comment lies. A fresh document then proves that
    // the bytes arrived.
    doc->SetProperty(0x169286, PropertyAscii, 5, "Dune");
    ASSERT_EQ(zvtest::ReadFile(copy).size(), saved.size());
    auto again = OnDisk(copy);
    ASSERT_EQ(again->ReadHeader(nullptr), 0);
    EXPECT_EQ(Text(again->GetProperty(0x169286)).substr(0, 5), std::string("Dune\0", 5));
    EXPECT_EQ(Text(again->GetProperty(0x160209)), std::string("CAM7\0", 5));
}

// Values taken from other metadata may hold line breaks; each stays one line.
TEST(CameraText, WrittenValuesStayOnTheirLine)
{
    std::string copy = zvtest::TestHome() + "copy.jpg";
    auto doc = SavedAgain(CameraData(kPictureInfo + kCameraInfo + "[user]"), copy, [](GQXJPEGImageDocFile& d) {
        // Written as it is, this value would add a Type and an ID line of its own. Only the part
        // before the first break, 2.0, may reach the file.
        const std::string software = "2.0\r\nType=TMPL\r\nID=FAKE";
        d.SetProperty(0x10131, PropertyAscii, uint32_t(software.size() + 1), software.c_str());
        // A bare line feed has to end the value just as a full line break does.
        const std::string id = "CAM8\nShutter=1";
        d.SetProperty(0x160209, PropertyAscii, uint32_t(id.size() + 1), id.c_str());
    });
    ASSERT_NE(doc, nullptr);

    auto back = OnDisk(copy);
    ASSERT_EQ(back->ReadHeader(nullptr), 0);
    EXPECT_EQ(back->GetKind(), JPEGKindCameraText);
    EXPECT_EQ(Text(back->GetProperty(0x10131)), std::string("2.0\0", 4));
    EXPECT_EQ(Text(back->GetProperty(0x160207)), std::string("DC-200\0", 7));
    EXPECT_EQ(Text(back->GetProperty(0x160209)), std::string("CAM8\0", 5));
    EXPECT_EQ(Number(back->GetMetadataPropertySet()->Find(0xC0011)), 125u);
    const std::string saved = zvtest::ReadFile(copy);
    // The last entry needs its \r, since the camera's own Shutter=125 also begins with Shutter=1.
    for (const char* injected : {"TMPL", "FAKE", "Shutter=1\r"})
        EXPECT_EQ(saved.find(injected), std::string::npos) << injected;
}

TEST(CameraText, CommentIsRewrittenInItsStoredBytes)
{
    std::string path = zvtest::TestHome() + "comment.jpg";
    // Eleven characters and 107 blanks fill the field, so its old content is known to the last
    // byte.
    std::string before = CameraFile(CameraData(kPictureInfo + "[user]", {"Old comment" + std::string(107, ' ')}));
    zvtest::WriteFile(path, before);
    auto doc = OnDisk(path);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    uint32_t offset = 0, length = 0;
    doc->GetProperty(0x169286)->GetStoredLocation(offset, length);
    ASSERT_EQ(length, 118u);

    std::string longer(200, 'x');
    // "New" is filled up with 115 blanks and the 200 letters are cut to 118. Running the short one
    // first shows that the field keeps its full length for the next change.
    for (const std::string& comment : {std::string("New"), longer}) {
        doc->SetProperty(0x169286, PropertyAscii, uint32_t(comment.size()), comment.data());
        std::string after = zvtest::ReadFile(path);
        ASSERT_EQ(after.size(), before.size());
        std::string expected = comment.substr(0, 118);
        expected.resize(118, ' ');
        EXPECT_EQ(after.substr(offset, 118), expected);
        // What lies before and behind the field must not change by a single byte.
        EXPECT_EQ(after.substr(0, offset), before.substr(0, offset));
        EXPECT_EQ(after.substr(offset + 118), before.substr(offset + 118));
    }
}

TEST(PropertyAdders, RationalFromDoubleAndDateTime)
{
    GQXPropertySet set;
    // The denominator is the power of ten that makes the value whole: 2.8 is 28/10 and 3.125 is
    // 3125/1000. A value too large for 32 bits stops at the highest one, over 1.
    const std::pair<double, std::vector<uint32_t>> rationals[] = {
        {2.8, {28, 10}}, {4.0, {4, 1}}, {3.125, {3125, 1000}}, {0.0, {0, 1}}, {1e12, {0xFFFFFFFF, 1}}};
    for (const auto& [value, expected] : rationals) {
        // The same number is used each time, so GetLast picks out the newest property where a
        // search by number could find an earlier one.
        AddRationalFromDouble(&set, 1, value);
        EXPECT_EQ(Longs(set.GetLast()), expected) << value;
    }
    AddDateTimeProperty(&set, 2, -1);
    EXPECT_EQ(set.Find(2), nullptr);
    // A leap day in a century year, which exists only because 2000 divides by 400.
    AddDateTimeProperty(&set, 2, 951782400); // 29 February 2000
    EXPECT_EQ(Text(set.Find(2)), std::string("2000:02:29 00:00:00\0", 20));
    AddAsciiProperty(&set, 3, 0, "");
    EXPECT_EQ(set.Find(3), nullptr); // a count of 0 holds nothing
}
