/*
 * Runs image filter pipes over small bands and compares the output byte for byte. A pipe with
 * kernel size k gets a source band k - 1 pixels wider and taller than its output, and the source
 * pointer is the corner of that band, not the pixel under the first output byte. The helpers build
 * such bands, run one pipe and return its output. Process calls give 0 on success, and 3 is the
 * failure result checked here. Expected values count each truncation, so a change in rounding
 * shows up.
 */
#include "gqblur2pass.h"
#include "gqimagepipeline.h"
#include "gqremappipe.h"
#include "gqsepia.h"
#include "gqsharp2pass5x5.h"
#include "gqxredeye.h"
#include "gqxumsharp3x3.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// Runs a pipe over a uniform band of value for a width x rows output of
// bytesPerPixel-byte pixels; returns the output.
Bytes RunUniform(GQImagePipe& pipe, uint8_t value, int width, int rows, int bytesPerPixel)
{
    // A kernel of 3 gives h = 1, so a 6 x 4 output needs an 8 x 6 band.
    const int h = pipe.GetKernelSize() / 2;
    const int32_t srcStride = (width + 2 * h) * bytesPerPixel;
    Bytes band(std::size_t(srcStride) * (rows + 2 * h), value);
    // The 0xAA fill makes bytes the pipe leaves unwritten differ from the values the callers
    // expect.
    Bytes out(std::size_t(width) * rows * bytesPerPixel, 0xAA);
    const int32_t dstStride = width * bytesPerPixel;
    int result = bytesPerPixel == 3 ? pipe.ProcessRGB(out.data(), band.data(), width, rows, dstStride, srcStride)
                                    : pipe.ProcessGray(out.data(), band.data(), width, rows, dstStride, srcStride);
    EXPECT_EQ(result, 0);
    return out;
}

void ExpectAll(const Bytes& bytes, uint8_t value)
{
    for (uint8_t b : bytes)
        ASSERT_EQ(b, value);
}

// A smoothing filter whose "blur" is one constant, so that the threshold and
// amount steps can be checked against every unfiltered byte.
class ConstantSmooth final : public GQSmoothFilter {
public:
    explicit ConstantSmooth(uint8_t value) : value_(value) {}
    // With a kernel of 1 there is no border, so each output byte has one unfiltered byte at the
    // same place.
    int16_t GetKernelSize() override { return 1; }
    void FilterRGB(uint8_t* dst, uint8_t*, int width, int rows, int32_t dstStride, int32_t) override
    {
        for (int r = 0; r < rows; ++r)
            std::fill_n(dst + r * dstStride, 3 * width, value_);
    }
    void FilterGray(uint8_t* dst, uint8_t*, int width, int rows, int32_t dstStride, int32_t) override
    {
        for (int r = 0; r < rows; ++r)
            std::fill_n(dst + r * dstStride, width, value_);
    }

private:
    uint8_t value_;
};

// Every byte 0..255 as the unfiltered value of one gray pixel.
Bytes RunRamp(GQSmoothFilter& pipe)
{
    Bytes ramp(256), out(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = uint8_t(i);
    EXPECT_EQ(pipe.ProcessGray(out.data(), ramp.data(), 256, 1, 256, 256), 0);
    return out;
}
} // namespace

TEST(ImagePipes, TwoPassBlursLoseALevelToTableTruncation)
{
    // A product that does not fit 16 fraction bits is cut, which leaves the sum just short of a
    // whole number, and the final shift then drops a level. With five weights of 0.2, 255 gives
    // exactly 51 a tap and stays 255, while 128 gives 25.6 a tap and becomes 127, then 126.
    struct {
        std::function<std::unique_ptr<GQImagePipe>()> make;
        int kernel;
        uint8_t from255, from128;
    } cases[] = {
        {[] { return std::make_unique<GQBlur2Pass3x3>(); }, 3, 253, 126},
        {[] { return std::make_unique<GQBlur2Pass5x5>(); }, 5, 255, 126},
        {[] { return std::make_unique<GQBlur2Pass7x7>(); }, 7, 253, 126},
        {[] { return std::make_unique<GQBlur2Pass9x9>(); }, 9, 253, 126},
    };
    for (auto& c : cases) {
        auto pipe = c.make();
        SCOPED_TRACE(c.kernel);
        EXPECT_EQ(pipe->GetKernelSize(), c.kernel);
        for (int bpp : {1, 3}) {
            ExpectAll(RunUniform(*pipe, 255, 6, 4, bpp), c.from255);
            ExpectAll(RunUniform(*pipe, 128, 6, 4, bpp), c.from128);
        }
    }
}

namespace {
// The two passes written out with the kernel's per-row sums: what every
// blur must give byte for byte, however it adds its taps up.
template <int Taps>
Bytes ReferenceBlur(const double (&weights)[Taps], const Bytes& band, int width, int rows, int bpp)
{
    GQKernel<Taps> kernel;
    kernel.SetWeights(weights);
    // The Taps - 1 extra pixels stay in the vertical result, because the horizontal pass still
    // needs Taps / 2 neighbours on each side of an output pixel.
    const int bandBytes = (width + Taps - 1) * bpp;
    Bytes vertical(std::size_t(bandBytes) * rows), out(std::size_t(width) * rows * bpp);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* p[Taps];
        for (int j = 0; j < Taps; ++j)
            p[j] = band.data() + (r + j) * bandBytes;
        // Vertical taps combine bytes of the same column, so the gray sum serves RGB too when
        // given the row length in bytes.
        kernel.SumGray(vertical.data() + r * bandBytes, p, bandBytes);
        // Output pixel 0 lies Taps / 2 pixels into the row; with 5 taps and RGB that is byte 6.
        const uint8_t* centre = vertical.data() + r * bandBytes + (Taps / 2) * bpp;
        if (bpp == 3)
            kernel.RowRGB(out.data() + r * width * 3, centre, width);
        else
            kernel.RowGray(out.data() + r * width, centre, width);
    }
    return out;
}

template <int Taps>
void ExpectBlurMatchesReference(GQBlur2Pass<Taps>& blur, const double (&weights)[Taps])
{
    const int width = 23, rows = 11;
    for (int bpp : {1, 3}) {
        const int bandBytes = (width + Taps - 1) * bpp;
        Bytes band(std::size_t(bandBytes) * (rows + Taps - 1));
        uint32_t noise = 7;
        for (uint8_t& b : band)
            b = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
        Bytes out(std::size_t(width) * rows * bpp);
        ASSERT_EQ(bpp == 3 ? blur.ProcessRGB(out.data(), band.data(), width, rows, width * 3, bandBytes)
                           : blur.ProcessGray(out.data(), band.data(), width, rows, width, bandBytes),
                  0);
        EXPECT_EQ(out, ReferenceBlur(weights, band, width, rows, bpp)) << Taps << " taps, " << bpp;
    }
}
} // namespace

TEST(ImagePipes, BlursGiveThePerTapSumsExactly)
{
    GQBlur2Pass3x3 b3;
    GQBlur2Pass5x5 b5;
    GQBlur2Pass7x7 b7;
    GQBlur2Pass9x9 b9;
    // The blurs run with the weights they were constructed with; the arrays go only to the
    // reference, so both must be changed together.
    ExpectBlurMatchesReference(b3, {0.33, 0.34, 0.33});
    ExpectBlurMatchesReference(b5, {0.2, 0.2, 0.2, 0.2, 0.2});
    ExpectBlurMatchesReference(b7, {0.14, 0.14, 0.14, 0.16, 0.14, 0.14, 0.14});
    ExpectBlurMatchesReference(b9, {0.11, 0.11, 0.11, 0.11, 0.12, 0.11, 0.11, 0.11, 0.11});
    // Unequal outer taps take the per-tap path and still agree.
    const double skewed[5] = {0.1, 0.3, 0.2, 0.25, 0.15};
    // The new weights stay in b5, so the check of its default weights has to come before this
    // line.
    b5.Kernel().SetWeights(skewed);
    EXPECT_FALSE(b5.Kernel().HasEqualOuterTaps());
    ExpectBlurMatchesReference(b5, skewed);
}

TEST(ImagePipes, BlurAveragesAcrossBothAxes)
{
    // A single bright pixel in a dark 3 x 3 band: the centre weight of each
    // pass, each pass truncated.
    GQBlur2Pass3x3 blur;
    uint8_t band[9] = {0, 0, 0, 0, 200, 0, 0, 0, 0};
    uint8_t out = 0;
    ASSERT_EQ(blur.ProcessGray(&out, band, 1, 1, 1, 3), 0);
    // 200 * 0.34 is 68 after the vertical pass, and 68 * 0.34 = 23.12 is cut to 23.
    const int vertical = int(200 * 65536.0 * 0.34) >> 16;
    const int expected = int(vertical * 65536.0 * 0.34) >> 16;
    EXPECT_EQ(out, expected);
}

TEST(ImagePipes, NineTapBlurOfOnePixelReadsANineByNineBand)
{
    // Only the 9 x 9 band is valid memory: ASan would catch a wider read.
    auto band = std::make_unique<uint8_t[]>(81);
    std::fill_n(band.get(), 81, 128);
    GQBlur2Pass9x9 blur;
    uint8_t out = 0;
    ASSERT_EQ(blur.ProcessGray(&out, band.get(), 1, 1, 1, 9), 0);
    EXPECT_EQ(out, 126);
}

TEST(ImagePipes, ThresholdKeepsTheBlurOnlyForLargeOrOnlyForSmallDifferences)
{
    // Blurred value 128 everywhere; unfiltered o gives the difference 128 - o.
    struct {
        int threshold;
        // The two limits are not symmetric. At threshold 10, o = 118 gives d = 10 and takes the
        // blur, but o = 138 gives d = -10 and stays 138. At -10 the choices swap: 138 becomes 128
        // and 118 stays.
        std::function<bool(int d)> keepsBlur;
    } cases[] = {
        {0, [](int) { return true; }},
        {10, [](int d) { return d < -10 || d >= 10; }},
        {-10, [](int d) { return -10 <= d && d < 10; }},
    };
    for (auto& c : cases) {
        ConstantSmooth pipe(128);
        pipe.SetThreshold(c.threshold);
        Bytes out = RunRamp(pipe);
        for (int o = 0; o < 256; ++o)
            ASSERT_EQ(out[o], c.keepsBlur(128 - o) ? 128 : o) << "threshold " << c.threshold << " o " << o;
    }
}

TEST(ImagePipes, AmountMixesTruncatedTermsAndParametersClamp)
{
    ConstantSmooth pipe(200);
    pipe.SetAmount(150);
    EXPECT_EQ(pipe.GetAmount(), 100);
    pipe.SetThreshold(-500);
    EXPECT_EQ(pipe.GetThreshold(), -192);
    pipe.SetThreshold(500);
    EXPECT_EQ(pipe.GetThreshold(), 192);
    // At 0 the blur is kept for every byte, so the values below depend on the amount alone.
    pipe.SetThreshold(0);

    pipe.SetAmount(0);
    Bytes out = RunRamp(pipe);
    for (int o = 0; o < 256; ++o)
        ASSERT_EQ(out[o], o);
    // The blur share is 200 * 30 / 100 = 60, and the unfiltered share is cut on its own: o = 99
    // gives 69.3, so 60 + 69 = 129.
    pipe.SetAmount(30);
    out = RunRamp(pipe);
    for (int o = 0; o < 256; ++o)
        ASSERT_EQ(out[o], 200 * 30 / 100 + o * 70 / 100);
}

TEST(ImagePipes, SharpenPushesAwayFromTheBlur)
{
    GQSharp2Pass5x5 sharp;
    EXPECT_EQ(sharp.GetKernelSize(), 5);
    for (int bpp : {1, 3}) {
        // A blur that takes 128 to 126 leaves a difference of 2, which is added on top to give
        // 130. For 100, five taps of 0.2 give exactly 20 each, so there is no difference to add.
        ExpectAll(RunUniform(sharp, 128, 4, 3, bpp), 130);
        ExpectAll(RunUniform(sharp, 100, 4, 3, bpp), 100);
    }
}

TEST(ImagePipes, RemapTableAppliesToEveryByte)
{
    GQRemapPipe identity(nullptr);
    uint8_t invert[256];
    for (int i = 0; i < 256; ++i)
        invert[i] = uint8_t(255 - i);
    GQRemapPipe inverse(invert);
    const uint8_t rgb[6] = {0, 10, 200, 255, 128, 1};
    uint8_t out[6];
    ASSERT_EQ(identity.ProcessRGB(out, rgb, 2, 1, 6, 6), 0);
    EXPECT_EQ(Bytes(out, out + 6), Bytes(rgb, rgb + 6));
    ASSERT_EQ(inverse.ProcessRGB(out, rgb, 2, 1, 6, 6), 0);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{255, 245, 55, 0, 127, 254}));
    ASSERT_EQ(inverse.ProcessGray(out, rgb, 3, 2, 3, 3), 0);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{255, 245, 55, 0, 127, 254}));
}

TEST(ImagePipes, RedEyeTurnsRedDarkAndKeepsNeutrals)
{
    struct {
        uint8_t in[3];
        uint8_t out;
    } cases[] = {
        {{255, 0, 0}, 0}, {{255, 255, 255}, 255}, {{100, 100, 100}, 100}, {{0, 0, 255}, 56},
    };
    GQXRedEye pipe(50);
    for (auto& c : cases) {
        uint8_t out[3];
        ASSERT_EQ(pipe.ProcessRGB(out, c.in, 1, 1, 3, 3), 0);
        // Three copies of one value are expected: the result is neutral even where the input was
        // coloured.
        EXPECT_EQ(Bytes(out, out + 3), Bytes(3, c.out));
    }
    EXPECT_EQ(GQXRedEye(250).Strength(), 100);
    EXPECT_EQ(GQXRedEye(-3).Strength(), 0);
    const uint8_t gray[2] = {7, 9};
    uint8_t grayOut[2];
    ASSERT_EQ(pipe.ProcessGray(grayOut, gray, 2, 1, 2, 2), 0);
    EXPECT_EQ(Bytes(grayOut, grayOut + 2), (Bytes{7, 9}));
}

TEST(ImagePipes, SepiaGivesOneHueAndSaturationAtTheLuma)
{
    GQSepia sepia;
    EXPECT_EQ(sepia.Hue(), 14);
    EXPECT_EQ(sepia.Saturation(), 38);
    // Hue wraps at 360 degrees, and the expected bytes fit a circle of 252 steps: -20 becomes 340,
    // and 340 * 252 / 360 = 238; 380 becomes 20, which gives 14. Saturation is a percentage of
    // 255, so 15 gives 38.25, stored as 38.
    struct {
        int hue, saturation;
        uint8_t hueByte, saturationByte;
    } parameters[] = {{-20, 15, 238, 38}, {380, 15, 14, 38}, {0, 100, 0, 255}};
    for (auto& p : parameters) {
        GQSepia s;
        s.SetParameters(p.hue, p.saturation);
        EXPECT_EQ(s.Hue(), p.hueByte);
        EXPECT_EQ(s.Saturation(), p.saturationByte);
    }
    // White: value 255, saturation 38 at hue 14: red at the top, blue at the
    // bottom (255 * (255 - 38) / 255), green between.
    const uint8_t white[6] = {255, 255, 255, 0, 0, 0};
    uint8_t out[6];
    ASSERT_EQ(sepia.ProcessRGB(out, white, 2, 1, 6, 6), 0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], (255 * (255 - 38) + 128) / 255);
    EXPECT_GT(out[1], out[2]);
    EXPECT_LT(out[1], out[0]);
    EXPECT_EQ(Bytes(out + 3, out + 6), (Bytes{0, 0, 0}));
}

TEST(ImagePipes, PipelineOfOneStageIsThatStage)
{
    GQImagePipeline pipeline;
    ASSERT_EQ(pipeline.Append(new GQBlur2Pass3x3), 0);
    GQBlur2Pass3x3 alone;
    Bytes band(7 * 5);
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = uint8_t(i * 37);
    Bytes a(5 * 3), b(5 * 3);
    ASSERT_EQ(pipeline.ProcessGray(a.data(), band.data(), 5, 3, 5, 7), 0);
    ASSERT_EQ(alone.ProcessGray(b.data(), band.data(), 5, 3, 5, 7), 0);
    EXPECT_EQ(a, b);
}

TEST(ImagePipes, PipelineOfTwoBlursNarrowsTheBandStageByStage)
{
    // Records the band sizes each stage is asked for.
    struct Recorder final : GQImagePipe {
        std::vector<std::pair<int, int>>* calls;
        explicit Recorder(std::vector<std::pair<int, int>>* c) : calls(c) {}
        // Must match the kernel of the blur member, since the pipeline sizes the bands from this
        // value.
        int16_t GetKernelSize() override { return 3; }
        int ProcessRGB(uint8_t* d, const uint8_t* s, int w, int r, int32_t ds, int32_t ss) override
        {
            calls->push_back({w, r});
            return blur.ProcessRGB(d, s, w, r, ds, ss);
        }
        // Writes and records nothing and returns 3, the failure that the last check expects to see
        // passed on.
        int ProcessGray(uint8_t*, const uint8_t*, int, int, int32_t, int32_t) override { return 3; }
        GQBlur2Pass3x3 blur;
    };
    std::vector<std::pair<int, int>> calls;
    GQImagePipeline pipeline;
    ASSERT_EQ(pipeline.Append(new Recorder(&calls)), 0);
    ASSERT_EQ(pipeline.Append(new Recorder(&calls)), 0);
    EXPECT_EQ(pipeline.GetKernelSize(), 5);
    // Only the 14 x 8 band exists: a wider read would be caught by ASan.
    auto band = std::make_unique<uint8_t[]>(14 * 8 * 3);
    std::fill_n(band.get(), 14 * 8 * 3, 128);
    Bytes out(10 * 4 * 3);
    ASSERT_EQ(pipeline.ProcessRGB(out.data(), band.get(), 10, 4, 30, 42), 0);
    // The last stage makes the 10 x 4 output, so the first must leave it one more pixel on each
    // side, 12 x 6, and itself read 14 x 8.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{12, 6}, {10, 4}}));
    GQBlur2Pass3x3 blur;
    ExpectAll(out, RunUniform(blur, RunUniform(blur, 128, 1, 1, 3)[0], 1, 1, 3)[0]);
    // A failing stage stops the pipeline with its result.
    EXPECT_EQ(pipeline.ProcessGray(out.data(), band.get(), 10, 4, 10, 14), 3);
}

TEST(ImagePipes, PipelineStagesComeAndGo)
{
    GQImagePipeline pipeline;
    EXPECT_EQ(pipeline.RemoveLast(), nullptr);
    EXPECT_EQ(pipeline.GetKernelSize(), 1);
    uint8_t px = 5;
    EXPECT_EQ(pipeline.ProcessGray(&px, &px, 1, 1, 1, 1), 0);
    auto* blur = new GQBlur2Pass5x5;
    ASSERT_EQ(pipeline.Append(blur), 0);
    ASSERT_EQ(pipeline.Append(new GQSharp2Pass5x5), 0);
    EXPECT_EQ(pipeline.Count(), 2);
    EXPECT_EQ(pipeline.GetAt(0), blur);
    EXPECT_EQ(pipeline.GetKernelSize(), 9);
    // RemoveLast hands the stage back to the caller, who must delete it. The sharpener goes first
    // because it was appended last.
    delete pipeline.RemoveLast();
    std::unique_ptr<GQImagePipe> only(pipeline.RemoveLast());
    EXPECT_EQ(only.get(), blur);
    EXPECT_EQ(pipeline.Count(), 0);

    platform::FailAllocationsAfter(0);
    // A failed Append does not take the stage: the unique_ptr still owns it and deletes it once.
    // EXPECT, unlike ASSERT, lets a wrong result run on to the line that turns allocation failures
    // off again.
    EXPECT_EQ(pipeline.Append(only.get()), 3);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(pipeline.Count(), 0);
}

TEST(ImagePipes, OutOfMemoryForTheBandCopyIsReported)
{
    GQBlur2Pass3x3 blur;
    Bytes band(9, 1);
    uint8_t out = 0;
    platform::FailAllocationsAfter(0);
    // The source is const while the filter functions take a writable pointer, so the band is
    // copied first, and that allocation fails here.
    EXPECT_EQ(blur.ProcessGray(&out, band.data(), 1, 1, 1, 3), 3);
    platform::FailAllocationsAfter(-1);
}

TEST(ImagePipes, UnsharpMaskOfUniformBandKeepsIt)
{
    // With source and blur equal, the difference to amplify is 0, unlike 128 in the five-tap
    // sharpener above.
    GQXUMSharp3x3 sharp(NeighbourMeanWeights, 60, 0);
    EXPECT_EQ(sharp.GetKernelSize(), 3);
    // Quarter weights are exact: the blur of 200 is 200, and so is the result.
    ExpectAll(RunUniform(sharp, 200, 3, 2, 3), 200);
}
