// Copy and Paste through the real clipboard: a picture goes from one
// document to another unchanged, and a damaged bitmap from another program
// is refused without touching the document.
#include "nvqview.h"
#include "peekviewtesting.h"

#include "platform/docview/doctemplate.h"
#include "platform/docview/mainframe.h"
#include "platform/system/memorystatus.h"
#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

using namespace pvtest;

namespace {

// Gives null when the document has no view or its first view is of another type.
CNvqView* ViewOf(CNvqDoc* doc) { return dynamic_cast<CNvqView*>(doc->GetFirstView()); }

// Offers bytes as another program's "image/bmp": a BMP file header, then the bitmap.
void OfferForeignBmp(const std::vector<std::uint8_t>& dib)
{
    QByteArray file(14, '\0');
    file[0] = 'B', file[1] = 'M';
    // The size field at offset 2 counts the whole file, its 14-byte header included.
    std::uint32_t size = 14 + std::uint32_t(dib.size());
    std::memcpy(file.data() + 2, &size, 4);
    // The pixel offset is written as 54, the file header plus a 40-byte bitmap header, whatever
    // the bitmap claims about itself.
    std::uint32_t rows = 14 + 40;
    std::memcpy(file.data() + 10, &rows, 4);
    file.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData("image/bmp", file);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Makes a 40-byte bitmap header followed by rowBytes zero bytes. rowBytes is given apart from the
// width, height and depth, so a header can claim more data than the block holds.
std::vector<std::uint8_t> Header(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t used,
                                 std::size_t rowBytes)
{
    std::vector<std::uint8_t> b(40 + rowBytes);
    std::uint32_t v40 = 40;
    std::uint16_t one = 1;
    std::memcpy(&b[0], &v40, 4);
    std::memcpy(&b[4], &width, 4);
    std::memcpy(&b[8], &height, 4);
    std::memcpy(&b[12], &one, 2);
    std::memcpy(&b[14], &bits, 2);
    std::memcpy(&b[32], &used, 4);
    return b;
}

} // namespace

TEST(PeekviewClipboard, CopyThenPasteIntoAnotherDocumentGivesTheSameBitmap)
{
    Program p;
    std::string path = Temp("copy.nvq");
    MakeNvq(path, {.width = 120, .height = 80});
    CNvqDoc* source = p.Open(path);
    ASSERT_NE(source, nullptr);
    p.app.RunIdlePass();
    // Copy is routed from the main frame, which tests the way to the view as well; Paste below is
    // called on the target's view directly.
    ASSERT_TRUE(p.app.GetMainFrame()->RouteCommand(CNvqView::kCmdEditCopy));

    p.app.OnFileNew();
    auto& documents = p.app.DocTemplates().front()->GetDocuments();
    // The new document joins the same template's list, so the last of the two is the paste target.
    ASSERT_EQ(documents.size(), 2u);
    auto* target = dynamic_cast<CNvqDoc*>(documents.back());
    ASSERT_NE(target, source);
    // The target starts without a bitmap, so whatever it holds after the paste came from the
    // clipboard.
    EXPECT_EQ(target->GetDib(), nullptr);
    ASSERT_TRUE(platform::Clipboard::Instance().HasDib());
    ViewOf(target)->OnEditPaste();
    ASSERT_NE(target->GetDib(), nullptr);
    EXPECT_EQ(Bytes(target->GetDib()), Bytes(source->GetDib()));
    EXPECT_EQ(target->Width(), 120);
    EXPECT_EQ(target->Height(), 80);
    EXPECT_TRUE(target->IsModified());
    EXPECT_EQ(ViewOf(target)->GetTotalSize(), QSize(120, 80));
    EXPECT_TRUE(p.messages.shown.empty());

    // The pasted picture saves as a new NVQ file.
    std::string saved = Temp("pasted.nvq");
    ASSERT_TRUE(target->OnSaveDocument(saved));
    // Compares the length of the decoded picture, not its bytes.
    EXPECT_EQ(LibraryDecode(saved).size(), Bytes(source->GetDib()).size());
}

TEST(PeekviewClipboard, DamagedBitmapsFromOtherProgramsAreRefused)
{
    Program p;
    CNvqDoc* doc = p.OpenNew("keep.nvq");
    ASSERT_NE(doc, nullptr);
    // A copy of the bytes, not the handle, so a change made inside the block would show as well.
    const std::vector<std::uint8_t> before = Bytes(doc->GetDib());
    // The claims against the data: 100 x 100 at 24 bits needs 30000 bytes of rows and has 12. A
    // 12-byte row times 0x7FFFFFFF is about 25.8 billion bytes, which wraps in 32 bits. 300
    // colours exceed the 256 of 8 bits though the data is long enough for them. A count of 0 at 8
    // bits means 256 entries, 1024 bytes, where only 16 follow.
    const struct {
        const char* name;
        std::vector<std::uint8_t> dib;
    } cases[] = {
        {"rows past the data", Header(100, 100, 24, 0, 12)},
        {"height past 32 bits of rows", Header(4, 0x7FFFFFFF, 24, 0, 64)},
        {"more colours than 8 bits hold", Header(2, 2, 8, 300, 300 * 4 + 8)},
        {"colour table past the data", Header(2, 2, 8, 0, 16)},
        {"depth 12", Header(2, 2, 12, 0, 64)},
        {"header size 20", [] {
             auto b = Header(2, 2, 24, 0, 16);
             b[0] = 20;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfferForeignBmp(c.dib);
        // Cleared for each case, so the count of one below belongs to this paste alone.
        p.messages.shown.clear();
        ViewOf(doc)->OnEditPaste();
        EXPECT_EQ(Bytes(doc->GetDib()), before);
        EXPECT_EQ(doc->Width(), 64);
        EXPECT_FALSE(doc->IsModified());
        // Must be an ASSERT, because the next line reads the first element.
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "The picture on the clipboard is damaged and cannot be pasted.");
    }
}

// A 48-megapixel picture from another program is ordinary: it pastes, though
// it is over Qt's default limit for decoding. One larger than memory allows
// is refused before it is decoded, and so is a damaged one, each with a word.
TEST(PeekviewClipboard, LargePicturesPasteAndTooLargeOnesAreRefusedWithAMessage)
{
    Program p;
    CNvqDoc* doc = p.OpenNew("keep.nvq");
    ASSERT_NE(doc, nullptr);
    auto encoded = [](const QImage& picture, const char* format, int quality) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        // An EXPECT, since a Google Test ASSERT returns without a value and this lambda has to
        // return the bytes.
        EXPECT_TRUE(picture.save(&out, format, quality));
        return bytes;
    };
    // 8000 x 6000 pixels at 4 bytes each take 192,000,000 bytes.
    QImage large(8000, 6000, QImage::Format_RGB32);
    large.fill(0x336699);
    // A small JPEG whose frame announces 65000 x 65000 pixels.
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(0x336699);
    QByteArray huge = encoded(small, "JPEG", 90);
    // FF C0 marks the baseline frame header of a JPEG. Counted from the marker, two bytes of
    // marker, two of length and one of precision come first, so the height is at 5 and the width
    // at 7, high byte first; FD E8 is 65000.
    const qsizetype frame = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (int at : {5, 7})
        huge[frame + at] = char(0xFD), huge[frame + at + 1] = char(0xE8);
    // The picture needs 65000 x 65000 x 4 = 16.9 billion bytes, compared with four tenths of the
    // usable memory. Dividing before multiplying keeps the left side from overflowing, and the ull
    // suffix makes the right side 64-bit.
    const bool memoryHoldsHuge = platform::UsableMemoryBytes() / 10 * 4 >= 65000ull * 65000 * 4;
    const struct {
        const char* name;
        const char* format;
        QByteArray bytes;
        int width; // 0: not pasted
        const char* message;
    } cases[] = {
        {"48 megapixels", "image/x-portable-pixmap", encoded(large, "PPM", -1), 8000, nullptr},
        {"larger than memory allows", "image/jpeg", huge, 0, "Out of memory: the picture cannot be held."},
        {"damaged", "image/png", QByteArray("not a picture"), 0,
         "The picture on the clipboard is damaged and cannot be pasted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The width is tested first because the case that pastes has a null message, which must
        // not be indexed. The leading 'O' picks out the out-of-memory case.
        if (!c.width && c.message[0] == 'O' && memoryHoldsHuge)
            continue; // this machine could hold it
        auto* data = new QMimeData;
        data->setData(c.format, c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        p.messages.shown.clear();
        // Read anew for each case: the first paste changes the width to 8000, and the refused ones
        // after it must leave that in place.
        const int before = doc->Width();
        ViewOf(doc)->OnEditPaste();
        EXPECT_EQ(doc->Width(), c.width ? c.width : before);
        if (c.message) {
            ASSERT_EQ(p.messages.shown.size(), 1u);
            EXPECT_EQ(p.messages.shown[0].text, c.message);
        } else {
            EXPECT_TRUE(p.messages.shown.empty());
            EXPECT_EQ(doc->Height(), 6000);
        }
    }
}
