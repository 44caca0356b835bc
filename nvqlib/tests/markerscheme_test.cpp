#include "markerscheme.h"
#include "markertranslator.h"

#include "codectesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace nvq;
using namespace codectest;

// The scheme values are part of the file format: stored pictures and the
// service depend on them. This test freezes them; it must never be updated.
TEST(MarkerScheme, SchemeTablesAreFrozen)
{
    MarkerCodes codes;
    ASSERT_TRUE(SetMarkerScheme(kSchemeTwo, 0, codes));
    const std::pair<int, int> pairs[] = {
        {0xC0, 0x1E}, {0xC1, 0x46}, {0xC2, 0x67}, {0xC3, 0xAA}, {0xC4, 0x17}, {0xC5, 0x44}, {0xC6, 0x93},
        {0xC7, 0x08}, {0xC8, 0x21}, {0xC9, 0x02}, {0xCA, 0x98}, {0xCB, 0xE1}, {0xCC, 0x1B}, {0xCD, 0xC2},
        {0xCE, 0x16}, {0xCF, 0xF5}, {0xD0, 0x30}, {0xD7, 0x37}, {0xD8, 0x49}, {0xD9, 0xA8}, {0xDA, 0xC0},
        {0xDB, 0x3E}, {0xDC, 0x4B}, {0xDD, 0xB3}, {0xDE, 0x09}, {0xDF, 0x8B}, {0xE0, 0x70}, {0xEE, 0x7E},
        {0xEF, 0x7F}, {0xF0, 0x54}, {0xFD, 0x9B}, {0xFE, 0x13}, {0x01, 0x01}};
    for (auto [standard, variant] : pairs) {
        SCOPED_TRACE(standard);
        EXPECT_EQ(codes.fromStandard[standard], variant);
        EXPECT_EQ(codes.toStandard[variant], standard);
    }
    EXPECT_EQ(std::memcmp(kSchemeTwoIdentifier, "NVQ2", 5), 0);
    EXPECT_EQ(std::memcmp(kSchemeFourIdentifier, "NVQ4", 5), 0);
    unsigned sum = std::accumulate(kSchemeKeyTable, kSchemeKeyTable + 256, 0u);
    unsigned weighted = 0;
    for (int i = 0; i < 256; ++i)
        weighted += kSchemeKeyTable[i] * (i + 1u);
    EXPECT_EQ(kSchemeKeyTable[0], 0x09);
    EXPECT_EQ(kSchemeKeyTable[1], 0xD7);
    EXPECT_EQ(kSchemeKeyTable[255], 0xF9);
    EXPECT_EQ(sum, 33096u);
    EXPECT_EQ(weighted, 4404760u);
}

TEST(MarkerScheme, SchemeConstraints)
{
    MarkerCodes two;
    SetMarkerScheme(kSchemeTwo, 0, two);
    // Variant codes are distinct, never 0x00 or 0xFF.
    int defined = 0;
    for (int c = 0; c < 256; ++c)
        if (two.toStandard[c] != kUnknownMarker) {
            ++defined;
            EXPECT_NE(c, 0x00);
            EXPECT_NE(c, 0xFF);
            EXPECT_EQ(two.fromStandard[two.toStandard[c]], c);
        }
    EXPECT_EQ(defined, 38 - 1 + 1 + 14); // 38 pairs (SOF9's variant is also the unknown marker) and APP1..APP14
    // Every key leaves the codes the encoder writes clear of 0x00 and 0xFF.
    const int written[] = {0xD8, 0xE0, 0xEE, 0xDB, 0xC0, 0xC1, 0xC2, 0xC9, 0xCA, 0xC4, 0xCC, 0xDA, 0xD9};
    for (int k : kSchemeKeyTable)
        for (int code : written) {
            EXPECT_NE(code ^ k, 0x00);
            EXPECT_NE(code ^ k, 0xFF);
        }
    MarkerCodes unknown;
    EXPECT_FALSE(SetMarkerScheme(3, 0, unknown));
}

TEST(MarkerTranslator, RewritesOnlyMarkerCodesAndTheIdentifier)
{
    MarkerCodes four;
    SetMarkerScheme(kSchemeFour, 0x09, four);
    // SOI, APP0 "JFIF", a COM segment holding FF D8, entropy data with stuffing, fill bytes, RST0, EOI.
    const std::string standard("\xFF\xD8\xFF\xE0\x00\x07JFIF\x00\xFF\xFE\x00\x04\xFF\xD8\xFF\xDA\x00\x02"
                               "\x12\xFF\x00\x34\xFF\xFF\xD0\x56\xFF\xD9",
                               31);
    std::string expected = standard;
    for (std::size_t at : {1u, 3u, 12u, 18u, 27u, 30u})
        expected[at] = char(std::uint8_t(expected[at]) ^ 0x09);
    std::memcpy(expected.data() + 6, "NVQ4", 4);
    // Any cut of the stream into two buffers gives the same result.
    for (std::size_t cut = 0; cut <= standard.size(); ++cut) {
        std::string bytes = standard;
        MarkerTranslator out(four, MarkerTranslator::kFromStandard);
        out.Translate(reinterpret_cast<std::uint8_t*>(bytes.data()), cut);
        out.Translate(reinterpret_cast<std::uint8_t*>(bytes.data()) + cut, bytes.size() - cut);
        ASSERT_EQ(bytes, expected) << "cut at " << cut;
        MarkerTranslator back(four, MarkerTranslator::kToStandard);
        back.Translate(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
        ASSERT_EQ(bytes, standard);
    }
}

TEST(MarkerTranslator, KeyZeroKeepsStandardCodesButNotTheIdentifier)
{
    MarkerCodes four;
    SetMarkerScheme(kSchemeFour, 0, four);
    std::string bytes("\xFF\xD8\xFF\xE0\x00\x07JFIF\x00", 11);
    MarkerTranslator out(four, MarkerTranslator::kFromStandard);
    out.Translate(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(bytes, std::string("\xFF\xD8\xFF\xE0\x00\x07NVQ4\x00", 11));
    // A foreign stream whose APP0 holds the standard identifier does not read as JFIF.
    std::string foreign("\xFF\xD8\xFF\xE0\x00\x07JFIF\x00", 11);
    MarkerTranslator in(four, MarkerTranslator::kToStandard);
    in.Translate(reinterpret_cast<std::uint8_t*>(foreign.data()), foreign.size());
    EXPECT_NE(foreign.substr(6, 4), "JFIF");
}

TEST(MarkerScheme, SchemeTwoStreamStartIsFrozen)
{
    int q[3] = {75, 75, 75};
    std::string stream = Encode(PhotoLike(16, 16), EncodeParams(q, kSchemeTwo));
    ASSERT_FALSE(stream.empty());
    // SOI, APP0 (length 16, identifier, JFIF 1.01, no units, density 1x1, no thumbnail), DQT.
    const std::string start("\xFF\x49\xFF\x70\x00\x10NVQ2\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\x3E\x00\x43", 24);
    EXPECT_EQ(stream.substr(0, 24), start);
    EXPECT_EQ(stream.substr(stream.size() - 2), "\xFF\xA8");
}
