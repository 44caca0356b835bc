/*
 * Checks how GQMThumbnailGenerator divides its work between two threads. Start reads the header
 * and sets a worker going; the worker decodes and posts a call; only when the UI thread runs that
 * call does the file get its loaded image and OnThumbnailDone its notice. Here a locked list
 * stands for the UI thread's queue, so a test decides when that moment comes and can put a Stop
 * before it. One generator at a time may run in the program, so a test must stop or finish one
 * before it starts the next.
 */
#include "fakepicturefile.h"
#include "gqmthumbnailgenerator.h"

#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The UI thread's queue is a list that the test runs when it plays the UI thread.
class TestGenerator : public GQMThumbnailGenerator {
public:
    // Stop has to be called here and not left to the base class: the worker may still call
    // PostToUiThread, and by the time the base destructor runs, the lock, the queue and this
    // override are gone.
    ~TestGenerator() override { Stop(); }

    // Waits (at most five seconds) for the worker to end; false when it still runs.
    bool WaitForWorker()
    {
        for (int i = 0; i < 5000 && IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !IsRunning();
    }
    // Waits for the worker, then runs what it queued.
    bool FinishAndRunQueued()
    {
        if (!WaitForWorker())
            return false;
        RunQueued();
        return true;
    }
    // The list is swapped out under the lock and run after the lock is released. A call that posts
    // again therefore does not block on the mutex; what it posts waits for the next RunQueued.
    void RunQueued()
    {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> hold(lock_);
            calls.swap(queue_);
        }
        for (auto& call : calls)
            call();
    }
    std::size_t Queued()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return queue_.size();
    }

    std::vector<GQXDocumentFile*> done;
    std::thread::id doneThread;

protected:
    void OnThumbnailDone(GQXDocumentFile* file) override
    {
        done.push_back(file);
        doneThread = std::this_thread::get_id();
    }
    // Reached from the worker thread while the test may be looking at the queue, hence the lock.
    void PostToUiThread(std::function<void()> call) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(call));
    }

private:
    std::mutex lock_;
    std::vector<std::function<void()>> queue_;
};

// A picture whose decode waits until it is cancelled or let go.
class BlockingPicture : public FakePictureFile {
public:
    using FakePictureFile::FakePictureFile;
    int ReadImage(GQXImage* target, GQXUIContext* context) override
    {
        GQXProgress progress(context);
        // Set before the wait, so that a test can tell a Stop during the decode from one that
        // comes before it.
        entered.store(true);
        while (!release.load()) {
            if (progress.IsCancelled())
                return SetStatus(ImageErrorCancelled);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return FakePictureFile::ReadImage(target, context);
    }
    // Atomic because one thread writes them while the other polls.
    std::atomic<bool> entered {false};
    std::atomic<bool> release {false};
};

// The magic decides whether the header is accepted: Start refuses a file made with "JUNK".
GQXMemoryFile Picture(int width, int height, const std::string& magic = "FAKE")
{
    std::string data = FakePictureFile::Encode(magic, width, height, ModeRGB,
                                               std::vector<uint8_t>(std::size_t(width) * height * 3, 90));
    return GQXMemoryFile(data.data(), uint32_t(data.size()));
}

void WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST(ThumbnailGenerator, HandsTheThumbnailOverOnTheUIThreadOnly)
{
    GQXMemoryFile bytes = Picture(300, 200);
    FakePictureFile file;
    file.SetFile(&bytes);
    TestGenerator generator;
    ASSERT_EQ(generator.Start(&file, 0, 0), 1);
    EXPECT_TRUE(GQMThumbnailGenerator::IsAnyRunning());
    ASSERT_TRUE(generator.FinishAndRunQueued());
    EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
    ASSERT_EQ(generator.done.size(), 1u);
    EXPECT_EQ(generator.done[0], &file);
    EXPECT_EQ(generator.doneThread, std::this_thread::get_id());
    ASSERT_NE(file.GetLoadedImage(), nullptr);
    EXPECT_EQ(file.GetLoadedImage()->Width(), 160); // 0 x 0 means the 160 box
    // 200 x 160 / 300 is 106.7; the tolerance of one leaves the rounding open.
    EXPECT_NEAR(file.GetLoadedImage()->Height(), 107, 1);
}

TEST(ThumbnailGenerator, TheLoadedImageWaitsForTheQueuedCall)
{
    GQXMemoryFile bytes = Picture(40, 30);
    FakePictureFile file;
    file.SetFile(&bytes);
    TestGenerator generator;
    ASSERT_EQ(generator.Start(&file, 20, 20), 1);
    ASSERT_TRUE(generator.WaitForWorker());
    // The worker has ended, yet its result exists only as one queued call, and the file is
    // untouched until that call runs.
    EXPECT_EQ(generator.Queued(), 1u);
    EXPECT_EQ(file.GetLoadedImage(), nullptr);
    EXPECT_TRUE(generator.done.empty());
    generator.RunQueued();
    ASSERT_NE(file.GetLoadedImage(), nullptr);
    EXPECT_EQ(file.GetLoadedImage()->Width(), 20);
    // 40 x 30 is halved to fit the 20 x 20 box, which gives 20 x 15.
    EXPECT_EQ(file.GetLoadedImage()->Height(), 15);

    // A Stop between the worker's end and the queued call drops the thumbnail.
    FakePictureFile second;
    second.SetFile(&bytes);
    ASSERT_EQ(generator.Start(&second, 20, 20), 1);
    ASSERT_TRUE(generator.WaitForWorker());
    generator.Stop();
    // Running the queue after Stop must have no effect: done still holds just the first file.
    generator.RunQueued();
    EXPECT_EQ(second.GetLoadedImage(), nullptr);
    EXPECT_EQ(generator.done.size(), 1u);
}

TEST(ThumbnailGenerator, OneGeneratorInTheProgramAndNoneForABadHeader)
{
    GQXMemoryFile bytes = Picture(40, 30);
    BlockingPicture slow;
    slow.SetFile(&bytes);
    FakePictureFile other;
    other.SetFile(&bytes);
    TestGenerator first, second;
    ASSERT_EQ(first.Start(&slow, 0, 0), 1);
    // The first decode blocks until it is cancelled, so both refusals are certain and do not
    // depend on timing.
    EXPECT_EQ(second.Start(&other, 0, 0), 0);
    EXPECT_EQ(first.Start(&other, 0, 0), 0);
    first.Stop();
    EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
    ASSERT_EQ(second.Start(&other, 0, 0), 1);
    ASSERT_TRUE(second.FinishAndRunQueued());
    EXPECT_EQ(second.done.size(), 1u);

    GQXMemoryFile junk = Picture(40, 30, "JUNK");
    FakePictureFile bad;
    bad.SetFile(&junk);
    TestGenerator third;
    // The header is checked within Start, so the refusal is its return value, and it must leave no
    // mark of a running generator behind.
    EXPECT_EQ(third.Start(&bad, 0, 0), 0);
    EXPECT_FALSE(third.IsRunning());
    EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
}

TEST(ThumbnailGenerator, StopCancelsADecodeInProgressAndRightAfterStart)
{
    GQXMemoryFile bytes = Picture(40, 30);
    for (bool waitForDecode : {true, false}) {
        SCOPED_TRACE(waitForDecode ? "during the decode" : "right after Start");
        BlockingPicture slow;
        slow.SetFile(&bytes);
        TestGenerator generator;
        ASSERT_EQ(generator.Start(&slow, 0, 0), 1);
        // Without the wait, Stop may come before ReadImage is entered; the cancel must hold in
        // that case too.
        if (waitForDecode)
            WaitFor(slow.entered);
        // The decode never ends by itself: only the cancel lets Stop return.
        generator.Stop();
        EXPECT_FALSE(generator.IsRunning());
        EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
        generator.RunQueued();
        EXPECT_TRUE(generator.done.empty());
        EXPECT_EQ(slow.GetLoadedImage(), nullptr);
    }
    // Stop when idle, twice, and a generator destroyed while it works.
    TestGenerator idle;
    idle.Stop();
    idle.Stop();
    // Lives outside the inner block so that it outlasts the generator, whose destructor must end
    // the worker that reads from it.
    BlockingPicture slow;
    slow.SetFile(&bytes);
    {
        TestGenerator dropped;
        ASSERT_EQ(dropped.Start(&slow, 0, 0), 1);
    }
    EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
}
