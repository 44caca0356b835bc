#include "gqmthumbnailgenerator.h"

#include "gqximagedocfile.h"

#include "imaging/image/gqxmemoryimage.h"

#include <new>
#include <system_error>

namespace {

// Set from a successful Start until the worker's last action.
std::atomic<bool> busy {false};

} // namespace

GQMThumbnailGenerator::~GQMThumbnailGenerator() { Stop(); }

bool GQMThumbnailGenerator::IsAnyRunning() { return busy.load(); }

int GQMThumbnailGenerator::Start(GQXDocumentFile* file, uint16_t width, uint16_t height)
{
    if (!file)
        return 0;
    bool idle = false;
    if (!busy.compare_exchange_strong(idle, true))
        return 0;
    if (file->ReadHeader(nullptr) != 0) {
        busy.store(false);
        return 0;
    }
    // A worker of this generator that finished on its own has yet to be joined.
    if (thread_.joinable())
        thread_.join();
    ExchangeFinished(nullptr);
    file_ = file;
    width_ = width ? width : kDefaultBox;
    height_ = height ? height : kDefaultBox;
    stopped_ = false;
    cancelled_.store(false);
    // Set before the thread exists, so that a Stop right away waits for it.
    running_.store(true);
    const uint64_t generation = ++generation_;
    try {
        thread_ = std::thread(&GQMThumbnailGenerator::Work, this, file, generation);
    } catch (const std::system_error&) {
        running_.store(false);
        busy.store(false);
        file_ = nullptr;
        return 0;
    }
    return 1;
}

void GQMThumbnailGenerator::Stop()
{
    if (!stopped_) {
        // The worker's context reads this flag, so a worker that has not
        // made its context yet is cancelled all the same.
        cancelled_.store(true);
        if (thread_.joinable())
            thread_.join();
        stopped_ = true;
    }
    // A queued hand-over still on its way finds nothing to deliver.
    ++generation_;
    ExchangeFinished(nullptr);
    file_ = nullptr;
}

std::unique_ptr<GQXMemoryImage> GQMThumbnailGenerator::Run(GQXDocumentFile* file,
                                                           ThumbnailGeneratorUIContext& context)
{
    auto* picture = dynamic_cast<GQXImageDocFile*>(file);
    if (!picture || !picture->ImageDoc())
        return nullptr;
    int result = 0;
    return std::unique_ptr<GQXMemoryImage>(
        picture->DecodeThumbnail(int16_t(width_), int16_t(height_), &context, result));
}

std::unique_ptr<GQXMemoryImage> GQMThumbnailGenerator::ExchangeFinished(std::unique_ptr<GQXMemoryImage> thumbnail)
{
    return std::unique_ptr<GQXMemoryImage>(finished_.exchange(thumbnail.release()));
}

void GQMThumbnailGenerator::Work(GQXDocumentFile* file, uint64_t generation)
{
    std::unique_ptr<ThumbnailGeneratorUIContext> context(new (std::nothrow) ThumbnailGeneratorUIContext(cancelled_));
    if (context) {
        std::unique_ptr<GQXMemoryImage> thumbnail = context->IsCancelled() ? nullptr : Run(file, *context);
        if (thumbnail && !context->IsCancelled()) {
            ExchangeFinished(std::move(thumbnail));
            PostToUiThread([this, generation] { Deliver(generation); });
        }
    }
    running_.store(false);
    busy.store(false); // the worker's last action
}

void GQMThumbnailGenerator::Deliver(uint64_t generation)
{
    if (generation != generation_ || !file_)
        return;
    std::unique_ptr<GQXMemoryImage> thumbnail = ExchangeFinished(nullptr);
    if (!thumbnail)
        return;
    GQXDocumentFile* file = file_;
    file->SetLoadedImage(thumbnail.release()); // the file's from here
    file_ = nullptr;
    OnThumbnailDone(file);
}
