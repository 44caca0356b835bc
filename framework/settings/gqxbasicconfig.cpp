/*
 * Fills the settings fields from the profile's section key and writes some of them back when
 * something changed. Values pass through the setters on loading, so choosing a JPEG compression
 * also reaches the installed quality hook. The hook and the last quality are shared by all
 * configurations in the process, which lets either be supplied first.
 */
#include "gqxbasicconfig.h"

#include "platform/files/folders.h"
#include "resources/quelvarstrings.h"

#include <atomic>

namespace {

std::atomic<GQXBasicConfig::JPEGQualityHook> qualityHook{nullptr};
// The last quality chosen, 0 while none was.
std::atomic<uint16_t> chosenQuality{0};

GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

int AsInt(uint32_t v) { return static_cast<int>(v); }

} // namespace

void GQXBasicConfig::SetJPEGQualityHook(JPEGQualityHook hook)
{
    // The hook is stored before the quality is read, while SetJPEGCompression stores the quality
    // before it reads the hook. Whichever runs second therefore sees the other's value, and no
    // quality is missed.
    qualityHook.store(hook);
    uint16_t quality = chosenQuality.load();
    if (hook && quality)
        hook(quality);
}

GQXBasicConfig::GQXBasicConfig(const char* root, const char* company, const char* product, const char* version,
                               const char* section)
    : GQXProfile(root, company, product, version, section)
{
}

uint16_t GQXBasicConfig::JPEGQualityFor(int choice)
{
    switch (choice) {
    case 0:
        return 95;
    case 2:
        return 75;
    default:
        return 85;
    }
}

void GQXBasicConfig::SetJPEGCompression(int choice)
{
    Change(jpegCompression_, choice);
    uint16_t quality = JPEGQualityFor(choice);
    chosenQuality.store(quality);
    if (JPEGQualityHook hook = qualityHook.load())
        hook(quality);
}

GQString GQXBasicConfig::SamplesFolder() { return GQString((platform::ProgramFolder() + "SAMPLES").c_str()); }

void GQXBasicConfig::Load()
{
    SetThumbnailSize(AsInt(GetDWORD("ThumbNail Size", 1)));
    SetThumbnailDisplay(AsInt(GetDWORD("ThumbNail Display", 0)));
    SetThumbnailSort(AsInt(GetDWORD("ThumbNail Sort", 2)));
    SetNameSetting(AsInt(GetDWORD("Name Setting", 0)));
    SetJPEGCompression(AsInt(GetDWORD("JPEG Compression", 1)));
    SetBaudRate(AsInt(GetDWORD("Baud Rate", 0)));
    SetComPort(AsInt(GetDWORD("Com Port", 0)));
    SetLastCamera(GetString("Last Camera", Loaded(quelvarstrings::kDigitalCamera).CStr()));
    SetInstalledCameraOcx(AsInt(GetDWORD("Installed Camera OCX", 0)));

    GQString samples = SamplesFolder();
    GQString last = GetString("Last Folder", samples.CStr());
    // The My Computer text is no folder path, so the samples folder takes its place.
    if (last.Compare(Loaded(quelvarstrings::kMyComputer), true) == 0)
        last = samples;
    SetLastFolder(last);

    std::string documents = platform::DocumentsFolder();
    // Drops one trailing slash, but the size test keeps a bare "/" from becoming empty.
    if (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    SetDownloadFolder(GetString("Download Folder", documents.empty() ? samples.CStr() : documents.c_str()));
    // The setters above marked the object as changed; without this reset, a Save straight after
    // loading would write everything back.
    changed_ = false;
}

void GQXBasicConfig::Save()
{
    if (!changed_)
        return;
    // Only these five values are written here; a change to another field still causes them to be
    // rewritten.
    SetString("Last Folder", lastFolder_.CStr());
    SetDWORD("ThumbNail Size", static_cast<uint32_t>(thumbnailSize_));
    SetDWORD("ThumbNail Sort", static_cast<uint32_t>(thumbnailSort_));
    SetString("Last Camera", lastCamera_.CStr());
    SetDWORD("Installed Camera OCX", static_cast<uint32_t>(installedCameraOcx_));
    changed_ = false;
}
