#pragma once
// Decodes one picture file into a thumbnail on a worker thread, so that a
// dialog stays responsive while a large file is read; at most one generator
// runs in the whole program at a time. The worker decodes through a context
// of its own whose cancel flag Stop sets (even before the worker has made the
// context), and Stop waits for the thread to end. The finished thumbnail is
// handed over through an atomic slot, and all the worker tells its user
// reaches the UI thread as a queued call: there the document file gets the
// thumbnail as its loaded image, then OnThumbnailDone follows.
#include "framework/progress/gqxuicontext.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class GQXDocumentFile;
class GQXMemoryImage;

// A context without any display; its cancel flag is the generator's.
class ThumbnailGeneratorUIContext : public GQXUIContext {
public:
    explicit ThumbnailGeneratorUIContext(std::atomic<bool>& cancelled)
        : GQXUIContext(Private {}), cancelled_(cancelled)
    {
    }
    void Begin() override {}
    void Cancel() { cancelled_.store(true); }
    bool IsCancelled() override { return cancelled_.load(); }

private:
    std::atomic<bool>& cancelled_;
};

class GQMThumbnailGenerator {
public:
    static constexpr uint16_t kDefaultBox = 160;

    GQMThumbnailGenerator() = default;
    GQMThumbnailGenerator(const GQMThumbnailGenerator&) = delete;
    GQMThumbnailGenerator& operator=(const GQMThumbnailGenerator&) = delete;
    // Stops the worker. A class derived from it must call Stop in its own
    // destructor: the worker calls its PostToUiThread.
    virtual ~GQMThumbnailGenerator();

    // 1 when a worker started on file (which the caller keeps, and neither
    // deletes nor uses until Stop); 0 while any generator of the program
    // runs, or when file's header cannot be read (on the calling thread).
    // A width or height of 0 means 160.
    int Start(GQXDocumentFile* file, uint16_t width, uint16_t height);
    // Cancels the worker, waits for its thread to end and forgets the
    // document file; a finished thumbnail not yet handed over is dropped.
    // Safe when idle.
    void Stop();
    // From Start until the worker has finished.
    bool IsRunning() const { return running_.load(); }
    // True while a generator anywhere in the program runs.
    static bool IsAnyRunning();

protected:
    // On the UI thread: file has its new thumbnail as the loaded image.
    virtual void OnThumbnailDone(GQXDocumentFile* file) = 0;
    // Runs call later on the UI thread, in order; called from the worker.
    // A call that arrives when the user is gone must be dropped.
    virtual void PostToUiThread(std::function<void()> call) = 0;
    // The worker's body: the thumbnail of file, or null when it could not be
    // made or the decode was cancelled.
    virtual std::unique_ptr<GQXMemoryImage> Run(GQXDocumentFile* file, ThumbnailGeneratorUIContext& context);

private:
    void Work(GQXDocumentFile* file, uint64_t generation);
    void Deliver(uint64_t generation);
    // Puts thumbnail (or nothing) in the hand-over slot; answers what was there.
    std::unique_ptr<GQXMemoryImage> ExchangeFinished(std::unique_ptr<GQXMemoryImage> thumbnail);

    // The UI thread's side.
    GQXDocumentFile* file_ = nullptr;
    uint64_t generation_ = 0;
    bool stopped_ = false;
    uint16_t width_ = kDefaultBox;
    uint16_t height_ = kDefaultBox;
    std::thread thread_;
    // Shared with the worker.
    std::atomic<bool> running_ {false};
    std::atomic<bool> cancelled_ {false};
    std::atomic<GQXMemoryImage*> finished_ {nullptr}; // owned; only ExchangeFinished touches it
};
