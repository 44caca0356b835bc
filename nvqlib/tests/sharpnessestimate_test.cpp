/*
 * Tests two analyses: EstimateSharpening, which derives a sharpening amount from the share of
 * skin-coloured blocks, and the encoder's quality check, which makes a trial encode and compares
 * its PSNR with a threshold. The first group calls the estimator directly and inspects the
 * pictures it shows through the source. The second goes through the codec, with analysis set to 1
 * for the quality check alone or 2 to have the estimate stored in the parameters as well.
 */
#include "sharpnessestimate.h"

#include "codectesting.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace codectest;

namespace {

// Skin: flat, reddish, moderately saturated in the log-opponent space.
constexpr std::uint8_t kSkin[3] = {130, 152, 240}; // blue, green, red

// The view borrows the picture's bytes, so the picture must outlive it and must not be resized
// meanwhile.
nvq::PictureView ViewOf(const Picture& p) { return {p.bytes.data(), std::ptrdiff_t(p.stride), p.width, p.height}; }

} // namespace

// Pins the curve at its ends. More skin means less sharpening, and the flag raises the result: all
// skin with the flag set gives the same 13.777 as no skin without it.
TEST(SharpnessEstimate, ListedValues)
{
    EXPECT_NEAR(nvq::SharpeningForSkinShare(0, false), 13.777, 0.001);
    EXPECT_NEAR(nvq::SharpeningForSkinShare(0, true), 28.314, 0.001);
    EXPECT_NEAR(nvq::SharpeningForSkinShare(1, false), -1.0, 0.001);
    EXPECT_NEAR(nvq::SharpeningForSkinShare(1, true), 13.777, 0.001);
}

TEST(SharpnessEstimate, CountsSkinBlocksAndShowsTwoPictures)
{
    struct Case {
        const char* name;
        int width, height;
        bool skin;
        double share;
    } cases[] = {
        {"one block of skin", 8, 8, true, 1.0},
        {"skin under 11 pixels high", 30, 10, true, 1.0},
        {"gray", 16, 16, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture = c.skin ? Flat(c.width, c.height, kSkin[0], kSkin[1], kSkin[2])
                                 : Flat(c.width, c.height, 128, 128, 128);
        PictureSource source(picture);
        float estimate = 0;
        ASSERT_TRUE(nvq::EstimateSharpening(&source.src, ViewOf(picture), false, estimate));
        // The expected value comes from the same curve, so this checks the counted share and
        // leaves the curve itself to ListedValues.
        EXPECT_NEAR(estimate, nvq::SharpeningForSkinShare(c.share, false), 0.001);
        ASSERT_EQ(source.shown.size(), 2u);
        // First the smoothed skin map, then the picture with its skin blocks inverted.
        std::uint8_t mapValue = c.skin ? 0xFF : 0;
        EXPECT_EQ(source.shown[0].Row(0)[0], mapValue);
        // Byte 2 is red. An inverted skin pixel shows ~240 = 15 there, while gray is not counted
        // as skin and stays 128.
        EXPECT_EQ(source.shown[1].Row(0)[2], c.skin ? std::uint8_t(~kSkin[2]) : 128);
    }
}

TEST(SharpnessEstimate, HalfSkinPicture)
{
    // Left half skin, right half gray: 2 of 4 blocks.
    Picture picture = Flat(16, 16, 128, 128, 128);
    // Blocks are 8 x 8, so the left 8 columns fill exactly two whole blocks and no block mixes the
    // two colours.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            std::copy(kSkin, kSkin + 3, picture.Row(y) + 3 * x);
    PictureSource source(picture);
    float estimate = 0;
    ASSERT_TRUE(nvq::EstimateSharpening(&source.src, ViewOf(picture), true, estimate));
    EXPECT_NEAR(estimate, nvq::SharpeningForSkinShare(0.5, true), 0.001);
}

TEST(SharpnessEstimate, FailsWhenMemoryRunsOut)
{
    Picture picture = Flat(16, 16, 128, 128, 128);
    PictureSource source(picture);
    float estimate = 0;
    platform::FailAllocationsAfter(2);
    // The outcome is stored first so that the allocation limit is lifted before the assertion, and
    // so before later tests, run.
    bool ok = nvq::EstimateSharpening(&source.src, ViewOf(picture), false, estimate);
    platform::FailAllocationsAfter(-1);
    EXPECT_FALSE(ok);
}

// Repeats the check's decision by hand: encode, decode, measure, and predict either the same
// quality or one step lower. The stream from the analysing encoder must then match the predicted
// one byte for byte.
TEST(QualityCheck, LowersQualityOnceWhenTheTrialBeatsItsThreshold)
{
    for (int quality : {86, 90, 98}) {
        SCOPED_TRACE(quality);
        const Picture picture = PhotoLike(48, 32);
        int q[3] = {quality, quality, quality};
        // What the check will find: the trial's PSNR against the threshold.
        std::string trial = Encode(picture, EncodeParams(q, 2));
        Picture decoded = Decode(trial, false, 2);
        // One entry for each quality from 85 to 98, indexed by quality - 85: 86 uses 30.7803, 90
        // uses 32.0237 and 98 the last, 38.1223. A quality outside that range would index past the
        // table.
        const double thresholds[] = {30.4968, 30.7803, 31.0780, 31.4054, 31.6953, 32.0237, 32.4453,
                                     32.9298, 33.4019, 33.9930, 34.7500, 35.7096, 36.6892, 38.1223};
        bool beat = Psnr(picture, decoded) > thresholds[quality - 85];
        // The step is a single one for all three components; the lowered quality is not tried
        // again.
        int lower[3] = {quality - 1, quality - 1, quality - 1};
        std::string expected = Encode(picture, EncodeParams(beat ? lower : q, 2));

        JpEncodeParams params = EncodeParams(q, 2);
        params.analysis = 1;
        int result = 0;
        EXPECT_EQ(Encode(picture, params, true, &result), expected);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(q[0], quality); // the caller's qualities are left as they were
    }
}

TEST(QualityCheck, ExactTrialAndQualitiesOutsideTheRange)
{
    // A flat gray picture decodes exactly: PSNR counts as 0 and nothing changes.
    Picture gray = Flat(16, 16, 128, 128, 128);
    int q[3] = {90, 90, 90};
    JpEncodeParams params = EncodeParams(q, 2);
    params.analysis = 1;
    EXPECT_EQ(Encode(gray, params, true), Encode(gray, EncodeParams(q, 2)));

    // The values just outside the range on either side. The rows must be walked only once and the
    // estimate must stay 0, even though analysis 2 asks for one.
    for (int quality : {84, 99}) {
        Picture picture = PhotoLike(16, 16);
        int qq[3] = {quality, quality, quality};
        JpEncodeParams p = EncodeParams(qq, 2);
        p.analysis = 2;
        PictureSource source(picture);
        StringIo out;
        ASSERT_EQ(EncodeWith(source, p, out), 1);
        EXPECT_EQ(std::count(source.ops.begin(), source.ops.end(), int(kJpRowStart)), 1); // no trial encode
        EXPECT_EQ(p.estimate, 0.0f);
    }
}

// The whole 24 x 16 picture is skin, so the share is 1 and only the outcome of the trial encode
// decides which of the two curves applies.
TEST(QualityCheck, EstimateThroughTheCodec)
{
    Picture picture = Flat(24, 16, kSkin[0], kSkin[1], kSkin[2]);
    int q[3] = {90, 90, 90};
    Picture decoded = Decode(Encode(picture, EncodeParams(q, 2)), false, 2);
    double psnr = Psnr(picture, decoded);
    bool beat = psnr < 99 && psnr > 33.9930;
    JpEncodeParams params = EncodeParams(q, 2);
    params.analysis = 2;
    PictureSource source(picture);
    StringIo out;
    ASSERT_EQ(EncodeWith(source, params, out), 1);
    EXPECT_NEAR(params.estimate, nvq::SharpeningForSkinShare(1, beat), 0.001);
    // The smoothed map and the marked picture; the encode itself shows no more.
    EXPECT_EQ(source.shown.size(), 2u);
}
