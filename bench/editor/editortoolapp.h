/*
 * A tool constructs the application, starts it with InitInstance, and then loads its input through
 * OpenAsDocument, which streams the file into a new image and passes that image on to a new
 * document. WritePicture goes the other way, from an image's tiles to a file. Both directions hold
 * one band of 64 rows at a time, so a packed copy of the whole picture is never needed.
 */
#pragma once
// What the editor's bench tools share: the program's image application
// started without windows of its own, and pictures read from and written to
// PPM (PGM for Gray) band by band through tile memory.
#include "ppmfile.h"

#include "editor/document/editorfilters.h"
#include "editor/document/editorservices.h"
#include "editor/document/gqximagedocument.h"
#include "editor/filters/editorfilterregistry.h"
#include "framework/app/gqximageapplication.h"
#include "imaging/image/gqximage.h"
#include "platform/resourcetables/toolbarresource.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

class ToolApplication : public GQXImageApplication {
public:
    // Offscreen unless a platform is named; the program's own arguments are not Qt's.
    explicit ToolApplication(char** argv) : GQXImageApplication(OffscreenArgc(), argv)
    {
        SetAppName("EditorBench");
        platform::RegisterToolBarResource(kMainFrameResource, {{kCmdFileNew, "new"}});
    }
    bool NeedsOle() override { return false; }
    bool ShowMainWindowOnStart() override { return false; }
    bool InitHook() override { return GQXImageApplication::InitHook() && CreateRecentFilters(4); }
    bool CreateFilters() override
    {
        // filters_ receives the registry before the filters are registered, so the application
        // holds it even when registration fails.
        auto* registry = new EditorFilterRegistry;
        filters_ = registry;
        return RegisterEditorFilters(*registry);
    }
    EditorServices editor;

private:
    // Evaluated as an argument of the base constructor, so the platform is set before Qt starts.
    // The count is static because Qt keeps a reference to it for the application's whole life.
    static int& OffscreenArgc()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        return argc;
    }
};

inline GQXImage* ReadPicture(GQXImageApplication& app, const char* path)
{
    GQXImage* image = app.CreateImage();
    // A null image skips the reading, and the delete below is then harmless. Width and height must
    // fit int16_t, so at most 32767 each.
    bool ok = image && bench::ReadPpmBands(
                           path, 64,
                           [&](int width, int height) {
                               return image->Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == 0;
                           },
                           [&](const uint8_t* band, int top, int rows) {
                               const GQRect r{0, int16_t(top), image->Width(), int16_t(top + rows)};
                               return image->WriteRect(const_cast<uint8_t*>(band), image->Width() * 3, &r,
                                                       ChannelsRGB, 1, 0) == 0;
                           });
    if (!ok) {
        delete image;
        return nullptr;
    }
    return image;
}

inline bool WritePicture(GQXImage* image, const char* path)
{
    const bool gray = image->Mode() == ModeGray;
    const int n = gray ? 1 : 3;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fprintf(f, "%s\n%d %d\n255\n", gray ? "P5" : "P6", image->Width(), image->Height());
    std::vector<uint8_t> band(std::size_t(image->Width()) * n * 64);
    bool ok = true;
    for (int top = 0; ok && top < image->Height(); top += 64) {
        // The last band may be shorter: a height of 150 gives bands of 64, 64 and 22 rows.
        const int rows = std::min(64, image->Height() - top);
        const GQRect r{0, int16_t(top), image->Width(), int16_t(top + rows)};
        ok = image->ReadRect(band.data(), image->Width() * n, &r, gray ? ChannelsGray : ChannelsRGB, 1) == 0 &&
             std::fwrite(band.data(), 1, std::size_t(image->Width()) * n * rows, f) ==
                 std::size_t(image->Width()) * n * rows;
    }
    // fclose comes first so that the file is closed after a failed band too, and a failed final
    // flush counts as failure. A partial file stays on disk.
    return std::fclose(f) == 0 && ok;
}


// The picture of the PPM at path as a new document of the application.
inline GQXImageDocument* OpenAsDocument(GQXImageApplication& app, const char* path)
{
    GQXImage* picture = ReadPicture(app, path);
    if (!picture)
        return nullptr;
    // The picture must be pending before the document is created, since the call below is not
    // given it.
    GQXImageDocument::SetPendingImage(picture);
    return dynamic_cast<GQXImageDocument*>(app.NewDocumentOfType(GQXImageApplication::kImageDocumentType));
}

} // namespace bench
