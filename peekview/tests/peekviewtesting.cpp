/*
 * Starts the application under test and makes the sample files and reference data that its
 * documents are compared with. Program builds the argument list, registers the resources and then
 * runs the application's start-up, while Settle finishes deletions that are still pending. For
 * pictures, a bitmap with a computed pattern is written through the library to an NVQ file, and
 * the same file can be decoded by the library alone as a reference. Bitmap blocks pass from hand
 * to hand as handles: MakeDib's caller must free the result, and Bytes only reads a block.
 */
#include "peekviewtesting.h"

#include "resources/peekview/peekviewresources.h"

#include "nvqlib/picture/nvqformat.h"
#include "platform/testing/testhome.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <cstring>
#include <memory>

namespace pvtest {

namespace {
// Called from the initializer of argc, so it runs after file is set and before app is built. This
// needs file, argc and app to be declared in that order. argv[1] points into the text of file,
// which therefore must not change or go away while the application lives. The count is 1 without a
// file and 2 with one.
int Prepare(char** argv, std::string& file)
{
    peekview::RegisterResources();
    argv[1] = file.empty() ? nullptr : file.data();
    return file.empty() ? 1 : 2;
}
} // namespace

Program::Program(const char* f) : file(f ? f : ""), argc(Prepare(argv, file)), app(argc, argv)
{
    app.InitInstance();
}

// The body runs before the members are destroyed, so pending deletions are carried out while app
// still exists.
Program::~Program() { Settle(); }

// The result is null when the open fails and also when the document is of another class.
CNvqDoc* Program::Open(const std::string& path) { return dynamic_cast<CNvqDoc*>(app.OpenDocumentFile(path)); }

CNvqDoc* Program::OpenNew(const std::string& name, const PictureSpec& spec)
{
    const std::string path = Temp(name);
    MakeNvq(path, spec);
    return Open(path);
}

std::vector<std::string> Program::Shown() const
{
    std::vector<std::string> texts;
    for (const platform::MessageRequest& r : messages.shown)
        texts.push_back(r.text);
    return texts;
}

// A null receiver means the pending deletions of all objects. They are sent explicitly because
// processEvents does not deliver them outside a running event loop.
void Program::Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Builds a header, a colour table for 8 bits or fewer, and the rows, all in one block. At 8 bits
// and 16 x 16 that is 40 + 256 * 4 + 16 * 16 = 1320 bytes. The same arguments give the same bytes,
// and another seed gives another pattern.
peekview::HDIB MakeDib(int width, int height, int seed, int bits)
{
    std::uint64_t stride = DibStride(bits, width);
    std::uint32_t table = bits <= 8 ? (1u << bits) * 4 : 0;
    peekview::HDIB dib = platform::BlockAlloc(40 + table + stride * height, true);
    auto* p = static_cast<std::uint8_t*>(platform::BlockLock(dib));
    BitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(bits);
    std::memcpy(p, &h, sizeof h);
    for (std::uint32_t i = 0; i < table / 4; ++i) {
        p[40 + 4 * i] = static_cast<std::uint8_t>(i * 3);
        p[40 + 4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        p[40 + 4 * i + 2] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t* rows = p + 40 + table;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rows + y * stride;
        if (bits != 24) {
            // Runs over the whole stride, so padding bytes get defined values as well.
            for (std::uint64_t x = 0; x < stride; ++x)
                row[x] = static_cast<std::uint8_t>((x * 5 + y * 3 + seed * 17) & 0xFF);
            continue;
        }
        // Blue across, green down, and a red checker whose edges sharpening changes.
        for (int x = 0; x < width; ++x) {
            // The division keeps the value below 255: at a width of 64 the last column gets 63 *
            // 255 / 64 = 251.
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / width);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / height);
            row[3 * x + 2] = static_cast<std::uint8_t>(((x / 8 + y / 8 + seed) % 2) ? 220 : 40);
        }
    }
    platform::BlockUnlock(dib);
    return dib;
}

// Copies the whole block with its header, so comparing two results also compares size and format.
// The handle remains the caller's to free.
std::vector<std::uint8_t> Bytes(peekview::HDIB dib)
{
    auto* p = static_cast<const std::uint8_t*>(platform::BlockLock(dib));
    std::vector<std::uint8_t> bytes(p, p + platform::BlockSize(dib));
    platform::BlockUnlock(dib);
    return bytes;
}

void MakeNvq(const std::string& path, const PictureSpec& spec)
{
    peekview::HDIB dib = MakeDib(spec.width, spec.height, spec.seed);
    {
        CNvqFormat nvq;
        nvq.Open(path.c_str(), 0x1001);
        auto* header = static_cast<BitmapInfo*>(platform::BlockLock(dib));
        // Adding 40 steps over the header alone, which is right for a picture without a colour
        // table. The block has to stay locked until this call returns.
        nvq.SaveBitsAndHeader(header, reinterpret_cast<std::uint8_t*>(header) + 40, nullptr, nullptr, 3, 65,
                              spec.thumbnails, spec.sharpen);
        platform::BlockUnlock(dib);
        nvq.SetCaption(spec.caption.c_str());
        nvq.SetDescription(spec.description.c_str());
        nvq.SetSound(spec.sound.c_str());
        nvq.Close();
    }
    platform::BlockFree(dib);
}

std::vector<std::uint8_t> LibraryDecode(const std::string& path, int sharpen)
{
    CNvqFormat nvq(path.c_str(), 0);
    peekview::HDIB dib = nvq.GetDibHandle(nullptr, nullptr, sharpen);
    std::vector<std::uint8_t> bytes = Bytes(dib);
    platform::BlockFree(dib);
    return bytes;
}

std::vector<std::uint8_t> LibraryThumbnail(const std::string& path, unsigned mask)
{
    CNvqFormat nvq(path.c_str(), 0);
    peekview::HDIB dib = nvq.GetThumbnail(mask);
    // The library reports a missing thumbnail with -1 and not with null, so this test must come
    // before the handle is used.
    if (dib == reinterpret_cast<peekview::HDIB>(-1))
        return {};
    std::vector<std::uint8_t> bytes = Bytes(dib);
    platform::BlockFree(dib);
    return bytes;
}

std::string Temp(const std::string& name) { return zvtest::TestHome() + name; }

std::string ReadAll(const std::string& path) { return zvtest::ReadFile(path); }

std::string Shell(const std::string& command)
{
    // pclose runs on every way out, but not for a null pointer. If popen fails, the loop is
    // skipped and the result is empty. The exit status is not passed on, so callers have to check
    // the output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    std::size_t n;
    // Appending by count keeps zero bytes, which the binary pictures from djpeg contain.
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, n);
    return out;
}

} // namespace pvtest
