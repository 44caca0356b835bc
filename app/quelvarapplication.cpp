#include "quelvarapplication.h"

#include "editorfilterregistry.h"
#include "editorfilters.h"
#include "filetyperegistry.h"
#include "folders.h"
#include "gqxbasicconfig.h"
#include "gqxbmpimagedocfile.h"
#include "gqxexifimagedocfiles.h"
#include "gqxjpegimagedocfile.h"
#include "gqxnvqimagedocfile.h"
#include "imagefiledialogs.h"
#include "quelvartoolmanager.h"
#include "toolbarresource.h"
#include "uploadprogram.h"

#include <new>

QuelvarApplication::QuelvarApplication(int& argc, char** argv) : GQXImageApplication(argc, argv)
{
    platform::RegisterToolBarResource(kMainFrameResource, {
                                                              {kCmdFileNew, "new"},
                                                              {kCmdFileOpen, "open"},
                                                              {57603, "save"},
                                                              {0, nullptr},
                                                              {kCmdAppAbout, "about"},
                                                          });
}

bool QuelvarApplication::InitInstance()
{
    if (CheckSingleInstance())
        return false;
    return GQXApplication::InitInstance();
}

bool QuelvarApplication::InitHook()
{
    config_ = std::make_unique<GQXQuelvarConfig>();
    config_->Load();
    if (!StartUploadProgram())
        return false;
    return GQXImageApplication::InitHook() && CreateRecentFilters(kRecentFilterCount);
}

bool QuelvarApplication::ExitHook()
{
    link_.reset();
    if (config_)
        config_->Save();
    config_.reset();
    return GQXImageApplication::ExitHook();
}

bool QuelvarApplication::StartUploadProgram()
{
    return uploadprogram::StartUploadProgram(platform::ProgramFolder(), link_);
}

bool QuelvarApplication::RegisterFormats()
{
    // The order is the factory's tie-break between types of one extension:
    // JPEG, TIFF, BMP, Exif JPEG, NVQ, each as its format is built.
    bool registered = RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG,
                                       "JPEG Images (*.jpg)", ".jpg", "JPEG File Format") != 0;
    registered = RegisterFileType(GQXTiffImageDocFile::CreateGQXTiffImageDocFile, FileTypeTIFF,
                                  "TIFF Images (*.tif)", ".tif", "TIFF File Format") != 0 && registered;
    registered = RegisterFileType(GQXBMPImageDocFile::CreateGQXBMPImageDocFile, FileTypeBMP, "BMP Images (*.bmp)",
                                  ".bmp", "BMP File Format") != 0 && registered;
    registered = RegisterFileType(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile, FileTypeExifJPEG,
                                  "Exif(JPEG) Images (*.jpg)", ".jpg", "EXIF File Format") != 0 && registered;
    registered = RegisterFileType(GQXNVQImageDocFile::CreateGQXNVQImageDocFile, FileTypeNVQ, "NVQ Images (*.nvq)",
                                  ".nvq", "NVQ File Format") != 0 && registered;
    InstallImageFileDialogs();
    GQXBasicConfig::SetJPEGQualityHook(GQXJPEGImageDocFile::SetDefaultQuality);
    return registered;
}

bool QuelvarApplication::CreateFilters()
{
    auto* registry = new (std::nothrow) EditorFilterRegistry;
    if (!registry)
        return false;
    filters_ = registry;
    return RegisterEditorFilters(*registry);
}

bool QuelvarApplication::CreateToolManager()
{
    auto* manager = new (std::nothrow) QuelvarToolManager;
    if (!manager)
        return false;
    toolManager_ = manager;
    return manager->RegisterTools();
}
