/*
 * Checks the table of standard formats, the index that selects from it, and the two templates that
 * new headers and attribute blocks start from. The index tests go both ways, from index to header
 * and back. The template tests encode to bytes and compare whole blocks, so a changed default or a
 * shifted field shows up as a difference.
 */
#include "formats/format_list.h"

#include <gtest/gtest.h>

#include <array>

#include "formats/attribute_block.h"
#include "formats/little_endian.h"
#include "formats/wav_header.h"

namespace tessarune {
namespace {

TEST(FormatList, IndexBitsGiveEachListedFormatAndBack) {
    for (int index = 0; index < 12; ++index) {
        SCOPED_TRACE(formatList[index].name);
        WavHeader header = headerTemplate;
        // A rate that differs from the expected one, so the check below passes only if
        // formatFromIndex writes the field.
        header.sampleRate = 1;
        const StandardFormat& expected = formatList[static_cast<std::size_t>(index)];
        EXPECT_EQ(formatFromIndex(header, index), expected.blockAlign);
        EXPECT_EQ(header.sampleRate, expected.sampleRate);
        EXPECT_EQ(header.bitsPerSample, expected.bitsPerSample);
        EXPECT_EQ(header.channels, expected.channels);
        EXPECT_EQ(header.blockAlign, expected.blockAlign);
        EXPECT_EQ(header.byteRate, expected.byteRate);
        EXPECT_EQ(formatIndexOf(header), index);
    }
}

TEST(FormatList, UnlistedRatesAndDepths) {
    WavHeader header = headerTemplate;
    // A rate outside the list has no index, whatever the depth and channels are.
    header.sampleRate = 48000;
    EXPECT_EQ(formatIndexOf(header), -1);
    header.sampleRate = 44100;
    header.bitsPerSample = 24;
    // The template is stereo at 44100 Hz, which gives 9; with its own 16 bits it would be 9 + 2 =
    // 11, the last of the twelve.
    EXPECT_EQ(formatIndexOf(header), 9);  // only exactly 16 bits adds 2

    header = headerTemplate;
    header.sampleRate = 32000;
    // The return value is the block size: 2 channels of 2 bytes. The byte rate follows from the
    // kept rate, 32000 * 4 = 128000.
    EXPECT_EQ(formatFromIndex(header, -1), 4);  // no selection: stereo 16-bit, rate kept
    EXPECT_EQ(header.sampleRate, 32000u);
    EXPECT_EQ(header.byteRate, 128000u);
}

TEST(Templates, HeaderTemplateIsTheCanonicalEmptyHeader) {
    std::array<std::uint8_t, wavHeaderBytes> bytes{};
    encodeWavHeader(headerTemplate, bytes);
    // The size field of 36 is the 44 header bytes less the 8 of the RIFF id and size.
    // Little-endian 0x44, 0xAC is 44100, and 0x10, 0xB1, 2, 0 is 0x2B110, or 176400.
    const std::array<std::uint8_t, wavHeaderBytes> expected{
        'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16,  0,   0,   0,   1,  0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
        4,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(decodeWavHeader(bytes).byteRate, 176400u);
}

TEST(Templates, AttributeTemplateHoldsTheSynthesisDefaults) {
    std::array<std::uint8_t, attributeBlockBytes> bytes{};
    encodeAttributeBlock(attributeTemplate, bytes);
    EXPECT_EQ(loadI32(&bytes[0]), 32768);
    EXPECT_EQ(loadI32(&bytes[4]), 0);
    EXPECT_EQ(loadI32(&bytes[8]), 0);
    EXPECT_EQ(bytes[12], 0);

    // Starts at zero, so every byte not set below must be zero in the template as well.
    std::array<std::uint8_t, attributeBlockBytes> expected{};
    storeI32(&expected[0], 32768);
    expected[14] = 1;
    expected[24] = 4;
    storeF32(&expected[26], 261.63f);
    const std::pair<std::size_t, float> floats[] = {
        {90, 0.25f},   {98, 6.4f},   {102, 0.07f}, {106, 2.0f}, {114, 3.7f},
        {118, 1.26f},  {122, 1.0f},  {126, 1.0f},  {130, 0.5f}, {134, 1.0f},
        {148, 261.63f}, {156, 6.4f}, {160, 0.07f}, {164, 2.0f}, {172, 3.7f},
        {176, 1.26f},  {180, 0.1f},  {184, 0.1f},  {188, 0.5f}, {192, 0.1f}};
    for (const auto& [offset, value] : floats) {
        // The offsets are byte positions and many are not multiples of four, so the values go in
        // through storeF32 and not through a float pointer.
        storeF32(&expected[offset], value);
    }
    expected[142] = 1;
    expected[200] = 1;
    expected[201] = 1;
    EXPECT_EQ(bytes, expected);
}

TEST(Templates, BaselineFollowsTheBitDepth) {
    AttributeBlock attributes = attributeTemplate;
    baselineForBits(attributes, 8);
    // The braces make a temporary, so EXPECT_EQ binds its reference to that and not to the field
    // itself.
    EXPECT_EQ(std::int32_t{attributes.baseline}, 128);
    baselineForBits(attributes, 16);
    EXPECT_EQ(std::int32_t{attributes.baseline}, 32768);
    baselineForBits(attributes, 24);
    // 24 bits shares the 16-bit baseline; it does not scale up to 8388608.
    EXPECT_EQ(std::int32_t{attributes.baseline}, 32768);
}

}  // namespace
}  // namespace tessarune
