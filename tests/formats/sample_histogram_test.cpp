/*
 * Feeds short sounds of known samples to a HistogramCounter and compares the histogram it finishes
 * with counts worked out by hand. The counter learns channels and width from a header, takes the
 * sample bytes in one or more parts, and gives its result when finish() is called. The index of a
 * count is the sample value less the lowest one, which the tests and the CSV text both rely on.
 */
#include "formats/sample_histogram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::encodeSamples;
using testing::headerFor;

SampleHistogram count(const Bytes& samples, std::uint16_t channels, std::uint16_t bits) {
    HistogramCounter counter(headerFor(channels, bits, 8000));
    counter.add(samples);
    return counter.finish();
}

TEST(SampleHistogram, EachValueOfAnEightBitSoundIsCounted) {
    const SampleHistogram histogram = count({0x80, 0x80, 0x81, 0x00, 0xFF, 0x80}, 1, 8);
    EXPECT_EQ(histogram.lowest, -128);
    ASSERT_EQ(histogram.counts.size(), 1u);
    std::vector<std::int64_t> expected(256);
    expected[128] = 3;  // value 0
    expected[129] = 1;
    expected[0] = 1;    // -128
    expected[255] = 1;  // 127
    EXPECT_EQ(histogram.counts[0], expected);
    EXPECT_EQ(histogram.valueOf(255), 127);
}

TEST(SampleHistogram, SixteenBitChannelsAreCountedApart) {
    const SampleHistogram histogram =
        count(encodeSamples(true, {-32768, 5, -1, 5, 32767, 5}), 2, 16);
    ASSERT_EQ(histogram.counts.size(), 2u);
    EXPECT_EQ(histogram.counts[0][0], 1);
    // Samples alternate between channels, so the first holds -32768, -1 and 32767. An index is the
    // value plus 32768, which puts -1 at 32767.
    EXPECT_EQ(histogram.counts[0][32767], 1);      // -1
    EXPECT_EQ(histogram.counts[0][65535], 1);      // 32767
    EXPECT_EQ(histogram.counts[1][32768 + 5], 3);
    std::int64_t total = 0;
    for (const auto& counts : histogram.counts) {
        for (std::int64_t n : counts) {
            total += n;
        }
    }
    EXPECT_EQ(total, 6);
}

TEST(SampleHistogram, ClippedSamplesAreRunsOfThreeOrMoreAtFullScaleAcrossParts) {
    const Bytes samples = {0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    HistogramCounter counter(headerFor(1, 8, 8000));
    // The split falls inside a run: two 0xFF end the first part and two begin the second. The
    // counter must carry the run across, or both halves would be too short and only the three 0x00
    // would count.
    counter.add(std::span(samples).first(5));
    counter.add(std::span(samples).subspan(5));
    const SampleHistogram histogram = counter.finish();
    // Two at the top are a loud sound; four at the top and three at the bottom are clipped.
    EXPECT_EQ(histogram.clipped, std::vector<std::int64_t>{7});
    EXPECT_EQ(histogram.counts[0][255], 6);
}

TEST(SampleHistogram, CsvHasAValueAndACountPerChannelOnEachLine) {
    const std::string mono = histogramCsv(count({0x80, 0x00}, 1, 8));
    EXPECT_TRUE(mono.starts_with("Value,Count\n-128,1\n-127,0\n"));
    EXPECT_NE(mono.find("\n0,1\n1,0\n"), std::string::npos);
    EXPECT_TRUE(mono.ends_with("\n127,0\n"));
    EXPECT_EQ(std::count(mono.begin(), mono.end(), '\n'), 1 + 256);
    const std::string stereo = histogramCsv(count({0x80, 0x81}, 2, 8));
    EXPECT_TRUE(stereo.starts_with("Value,Left,Right\n-128,0,0\n"));
    EXPECT_NE(stereo.find("\n0,1,0\n1,0,1\n"), std::string::npos);
}

}  // namespace
}  // namespace tessarune
