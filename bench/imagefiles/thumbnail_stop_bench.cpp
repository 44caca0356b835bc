// How soon the background thumbnail generator lets go: a 12-megapixel JPEG
// (made by cjpeg) is decoded into a 160 x 160 thumbnail on the worker, and
// Stop is called while the decode runs. Shows the whole decode's time (from
// Start to the worker's end, no Stop) and the time Stop takes to return (the
// cancel reaching the decoder between rows, and the thread's end), best and
// worst of several runs. Goal: Stop returns within 50 ms.
// Run: <build>/bin/thumbnail_stop_bench [width height]
#include "docfilebench.h"

#include "imagefiles/gqmthumbnailgenerator.h"
#include "imagefiles/gqxjpegimagedocfile.h"

#include <thread>

namespace {

class Generator : public GQMThumbnailGenerator {
public:
    ~Generator() override { Stop(); }
    void OnThumbnailDone(GQXDocumentFile*) override {}
    void PostToUiThread(std::function<void()>) override {}
};

std::unique_ptr<GQXJPEGImageDocFile> JpegFile(const std::string& path)
{
    return bench::DocFileOnDisk<GQXJPEGImageDocFile>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, path);
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    std::string ppm = picture.dir + "/photo.ppm", jpg = picture.dir + "/photo.jpg";
    if (!bench::WritePpm(ppm, picture.width, picture.height, picture.pixels.data()) ||
        !bench::Run("cjpeg -quality 95 -outfile " + jpg + " " + ppm)) {
        std::fprintf(stderr, "cannot make the test picture (is libjpeg-turbo-progs installed?)\n");
        return 1;
    }
    bench::LoadReport load;
    constexpr int kRuns = 10;
    double decodeBest = 1e300, stopBest = 1e300, stopWorst = 0;
    int stoppedMidway = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto file = JpegFile(jpg);
        Generator generator;
        auto start = std::chrono::steady_clock::now();
        if (!generator.Start(file.get(), 0, 0))
            return 1;
        while (generator.IsRunning())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        decodeBest = std::min(decodeBest, bench::Ms(start));
        generator.Stop();

        auto again = JpegFile(jpg);
        if (!generator.Start(again.get(), 0, 0))
            return 1;
        // Stop a third of the way into the decode.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(decodeBest / 3));
        bool running = generator.IsRunning();
        auto stop = std::chrono::steady_clock::now();
        generator.Stop();
        double ms = bench::Ms(stop);
        if (running) {
            ++stoppedMidway;
            stopBest = std::min(stopBest, ms);
            stopWorst = std::max(stopWorst, ms);
        }
    }
    std::printf("%d x %d JPEG, thumbnail 160 x 160 on the worker, %d runs\n", picture.width, picture.height, kRuns);
    std::printf("whole decode   best %8.1f ms\n", decodeBest);
    std::printf("Stop mid-decode best %7.2f ms   worst %7.2f ms   (%d of %d runs stopped mid-decode; goal <= 50 ms: %s)\n",
                stopBest, stopWorst, stoppedMidway, kRuns, stoppedMidway && stopWorst <= 50 ? "met" : "NOT met");
    bench::Run("rm -rf " + picture.dir);
    return 0;
}
