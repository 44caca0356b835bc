#include "imagefileservices.h"

#include "documentfileservices.h"
#include "filetyperegistry.h"
#include "gqxdiskfile.h"
#include "gqxdocumentfile.h"

namespace {

class ImageFileServices final : public DocumentFileServices {
public:
    std::unique_ptr<FrameworkDocumentFile> CreateDocumentFile(const std::string& path, uint32_t mask, bool tryAll,
                                                              bool probe) override
    {
        GQXDiskFile file{GQPathString(path.c_str())};
        return ::CreateDocumentFile(&file, mask, tryAll, probe);
    }
    // The open dialog joins when its window is built; until then nothing is chosen.
    std::unique_ptr<FrameworkDocumentFile> RunOpenDialog(uint32_t) override { return nullptr; }
};

} // namespace

DocumentFileServices* InstallImageFileServices()
{
    static ImageFileServices services;
    SetDocumentFileServices(&services);
    return &services;
}
