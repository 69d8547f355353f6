/*
 * Checks the drawn columns of the waveform and the overview, and the cache of block minima and
 * maxima, against plain scans of the same samples. The drawing tests generate a repeatable random
 * signal, compute the rows each column must fill and compare them with the rows of that colour on
 * the canvas. Two of the cache tests plant a false peak in blocks that an edit should leave alone:
 * if it survives the edit and a redraw, the block was not scanned again, while the rest must equal
 * a cache built afresh.
 */
#include "view/peak_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "view/mouse_selection.h"
#include "view/positions.h"
#include "view/waveform_drawing.h"
#include "view/zoom.h"

namespace tessarune {
namespace {

using testing::Bytes;

// The area leaves 4 columns free on either side, so column c lies at client x = c + 4.
constexpr int columns = 632;  // of the 640-pixel client area
constexpr int stripTop = 480 - 128;

struct Layout {
    const char* name;
    std::uint16_t channels;
    std::uint16_t bits;
};
constexpr Layout layouts[] = {
    {"16-bit stereo", 2, 16},
    {"8-bit mono", 1, 8},
    {"16-bit mono", 1, 16},
    {"8-bit stereo", 2, 8},
};

// A wandering signal with the odd spike, so that neighbouring columns differ and some of
// them jump.
std::vector<int> wanderingValues(std::size_t count, bool wide, unsigned seed) {
    std::mt19937 random(seed);
    const int top = wide ? 32767 : 127;
    const int bottom = wide ? -32768 : -128;
    std::uniform_int_distribution<int> step(-top / 40, top / 40);
    std::uniform_int_distribution<int> anywhere(bottom, top);
    std::uniform_int_distribution<int> chance(0, 999);
    std::vector<int> values(count);
    int value = 0;
    for (int& v : values) {
        value = std::clamp(value + step(random), bottom, top);
        // A spike, about one value in a thousand, replaces the output and not the walk's own
        // value, so the signal returns to its path right after it.
        v = chance(random) == 0 ? anywhere(random) : value;
    }
    return values;
}

class PeakScan : public testing::AppTest {
protected:
    // Opens a document of that layout and frame count, its samples wandering.
    std::vector<int> openWandering(const Layout& layout, std::size_t frames, unsigned seed) {
        const bool wide = layout.bits == 16;
        // The values are interleaved by channel and signed for both widths, which is how the
        // checks index and scale them; encodeSamples makes the file's bytes from them.
        std::vector<int> values = wanderingValues(frames * layout.channels, wide, seed);
        openWav(std::string(layout.name) + std::to_string(seed) + ".wav", layout.channels,
                layout.bits, 44100, testing::encodeSamples(wide, values));
        platform.pump();
        return values;
    }

    testing::ImageCanvas& canvas() { return platform.canvas; }
};

// The rows a column's line takes: from its largest to its smallest sample, stretched to
// meet the previous column's.
struct Span {
    int top;
    int bottom;
};

// Computes the rows a column must fill. It carries the previous column's rows from call to call,
// so each channel needs its own object, fed from left to right.
class ExpectedTrace {
public:
    ExpectedTrace(int centre, double scale) : centre_(centre), scale_(scale) {}
    Span next(int low, int high) {
        // Rows count downwards, so the largest sample gives the top row. The casts cut towards
        // zero, which brings either end nearer the centre by less than a row.
        const int top = centre_ - static_cast<int>(high * scale_);
        const int bottom = centre_ - static_cast<int>(low * scale_);
        Span span{top, bottom};
        if (started_) {
            // Closes the gap to the column before. After rows 100 to 110, a column of 120 to 130
            // starts at 110; after rows 140 to 150 it would reach down to 140.
            span = {std::min(top, previous_.bottom), std::max(bottom, previous_.top)};
        }
        // Keeps the rows as they were before stretching; otherwise one jump would lengthen the
        // columns after it too.
        previous_ = {top, bottom};
        started_ = true;
        return span;
    }

private:
    int centre_;
    double scale_;
    bool started_ = false;
    Span previous_{0, 0};
};

// A run of rows as its first, last and count, for short messages.
struct Rows {
    int first;
    int last;
    std::size_t count;
    bool operator==(const Rows&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rows& rows) {
    return out << rows.first << " .. " << rows.last << " (" << rows.count << " rows)";
}
Rows summary(const std::vector<int>& rows) {
    // An empty run gets first 0 and last -1, which no real run has. A gap inside a run shows as a
    // count below last - first + 1.
    return rows.empty() ? Rows{0, -1, 0} : Rows{rows.front(), rows.back(), rows.size()};
}

// The rows of column x in that colour, in the waveform area (the rows its drawing fills) or
// in the strip inside the view's frame.
constexpr int areaTop = waveTop;
constexpr int areaBottom = waveTop + 252;
std::vector<int> rowsIn(const testing::ImageCanvas& canvas, int x, Colour colour, bool strip) {
    const int top = strip ? stripTop + 1 : areaTop;
    // Rows stripTop and 479 are left out because the view's frame is drawn on them; bottom is one
    // past the last row counted.
    const int bottom = strip ? 479 : areaBottom;
    std::vector<int> rows;
    for (int y : canvas.rowsOf(x, colour)) {
        if (y >= top && y < bottom) {
            rows.push_back(y);
        }
    }
    return rows;
}

std::vector<int> rowsBetween(int top, int bottom, bool strip) {
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y) {
        // Cuts the expected rows to the same bounds as rowsIn. In mono the lowest sample reaches
        // row waveTop + 128 + 124 = areaBottom, one past the area, and would otherwise be expected
        // but not found.
        if (strip ? y > stripTop && y < 479 : y >= areaTop && y < areaBottom) {
            rows.push_back(y);
        }
    }
    return rows;
}

// Direct scan of frames [first, end) of one channel.
std::pair<int, int> scanned(const std::vector<int>& values, int channels, int channel,
                            std::int64_t first, std::int64_t end) {
    // The start values lie beyond the range of 16-bit samples, so the first frame replaces both.
    // An empty range would return low above high.
    int low = 1 << 20;
    int high = -(1 << 20);
    for (std::int64_t f = first; f < end; ++f) {
        const int v = values[static_cast<std::size_t>(f * channels + channel)];
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return {low, high};
}

TEST_F(PeakScan, EachWaveformColumnSpansTheSmallestToTheLargestSampleOfItsFrames) {
    struct View {
        const char* name;
        float magnification;
        std::int32_t viewFrame;
    };
    const View views[] = {
        {"1/2", 0.5f, 0},
        {"1/8 from frame 1000", 0.125f, 1000},
        {"1/64", 1.0f / 64, 300},
        {"1/512, whole blocks and ragged ends", 1.0f / 512, 12'345},
        {"not a power of two", 0.3f, 77},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::size_t frames = 400'003;
        const std::vector<int> values = openWandering(layout, frames, 7);
        // The cursor's line, at the last frame, stays out of every view.
        selectFrames(static_cast<std::int32_t>(frames - 1), 0);
        const bool wide = layout.bits == 16;
        const bool stereo = layout.channels == 2;
        const double amplitude = wide ? 32768.0 : 128.0;
        // half is 124. In stereo each channel gets 62 rows to either side of its centre, at
        // waveTop + 65 and waveTop + 189. The left trace reaches down to waveTop + 127 at most and
        // the right one up to waveTop + 128, so neither hides the other.
        const int half = (252 - 4) / 2;
        const double scale = half / amplitude / (stereo ? 2 : 1);
        const int leftCentre = stereo ? waveTop + 3 + (252 - 4) / 4 : waveTop + 4 + half;
        for (const View& view : views) {
            SCOPED_TRACE(view.name);
            current().magnification = view.magnification;
            current().viewStart = view.viewFrame * layout.channels * layout.bits / 8;
            run(command::redrawWaveform);

            ExpectedTrace left(leftCentre, scale);
            ExpectedTrace right(leftCentre + half, scale);
            for (int i = 0; i < columns; ++i) {
                // The float is widened, not replaced by an exact fraction. 0.3f is slightly more
                // than 0.3, so 3 / m is just under 10 and column 3 starts 9 frames into the view,
                // not 10. Its end, 4 / m = 13.33, is cut to 13.
                const double m = view.magnification;
                const std::int64_t first = view.viewFrame + static_cast<std::int64_t>(std::floor(i / m));
                const std::int64_t end = std::min<std::int64_t>(
                    frames, view.viewFrame + static_cast<std::int64_t>(std::floor((i + 1) / m)));
                if (first >= end) {
                    EXPECT_TRUE(rowsIn(canvas(), i + 4, red, false).empty()) << "column " << i;
                    continue;
                }
                const auto [low, high] = scanned(values, layout.channels, 0, first, end);
                const Span span = left.next(low, high);
                ASSERT_EQ(summary(rowsIn(canvas(), i + 4, red, false)),
                          summary(rowsBetween(span.top, span.bottom, false)))
                    << "column " << i;
                if (stereo) {
                    const auto [rightLow, rightHigh] = scanned(values, 2, 1, first, end);
                    const Span rightSpan = right.next(rightLow, rightHigh);
                    ASSERT_EQ(summary(rowsIn(canvas(), i + 4, blue, false)),
                              summary(rowsBetween(rightSpan.top, rightSpan.bottom, false)))
                        << "column " << i;
                }
            }
        }
    }
}

TEST_F(PeakScan, EachOverviewColumnSpansTheSmallestToTheLargestSampleOfItsFrames) {
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::size_t frames = 150'001;
        const std::vector<int> values = openWandering(layout, frames, 11);
        const bool stereo = layout.channels == 2;
        const double scale = 64.0 / (layout.bits == 16 ? 32768.0 : 128.0) / (stereo ? 2 : 1);
        // Mono puts zero on row 63 of the strip with 64 rows for full scale; stereo puts it on
        // rows 31 and 95 with 32 rows each.
        const int zero = stereo ? 31 : 63;
        // The view's frame then runs round the strip, clear of the samples' columns.
        run(command::zoomToFit);

        ExpectedTrace left(stripTop + zero, scale);
        ExpectedTrace right(stripTop + zero + 64, scale);
        for (int c = 0; c < columns; ++c) {
            // Whole-number division shares 150,001 frames among 632 columns: column 0 takes frames
            // 0 to 236 and column 1 frames 237 to 473. Each end is the next column's start, so no
            // frame is skipped or counted twice.
            const std::int64_t first = std::int64_t{c} * static_cast<std::int64_t>(frames) / columns;
            const std::int64_t end =
                std::int64_t{c + 1} * static_cast<std::int64_t>(frames) / columns;
            const auto [low, high] = scanned(values, layout.channels, 0, first, end);
            const Span span = left.next(low, high);
            ASSERT_EQ(summary(rowsIn(canvas(), c + 4, red, true)),
                      summary(rowsBetween(span.top, span.bottom, true)))
                << "column " << c;
            if (stereo) {
                const auto [rightLow, rightHigh] = scanned(values, 2, 1, first, end);
                const Span rightSpan = right.next(rightLow, rightHigh);
                ASSERT_EQ(summary(rowsIn(canvas(), c + 4, blue, true)),
                          summary(rowsBetween(rightSpan.top, rightSpan.bottom, true)))
                    << "column " << c;
            }
        }
    }
}

TEST_F(PeakScan, TheCacheAnswersAsAScanOfEveryFrame) {
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        openWandering(layout, 100'000, 3);
        const WavHeader& header = *documentTable.currentHeader;
        refreshPeaks(current(), header);
        std::mt19937 random(5);
        std::uniform_int_distribution<std::int64_t> frame(0, 99'999);
        for (int i = 0; i < 400; ++i) {
            std::int64_t first = frame(random);
            std::int64_t end = frame(random) + 1;
            // Makes the range non-empty and keeps it inside the document: 500 and 200 become 200
            // to 501, and 500 twice becomes 500 to 501.
            if (first >= end) {
                std::swap(first, end);
                ++end;
            }
            const FramePeaks cached = peaksOf(current(), header, first, end);
            const FramePeaks direct = scanPeaks(current(), header, first, end);
            for (int c = 0; c < layout.channels; ++c) {
                ASSERT_EQ(cached[c].low, direct[c].low) << first << " .. " << end;
                ASSERT_EQ(cached[c].high, direct[c].high) << first << " .. " << end;
            }
        }
    }
}

// The cache as a fresh build of the same samples would hold it.
PeakCache freshCache(const AudioDocument& document) {
    // Puts an empty cache in place, has it filled from the samples and then restores the tested
    // one, marks included. The header comes from the document table, so the document passed has to
    // be the current one.
    const PeakCache kept = document.peaks;
    document.peaks = PeakCache{};
    refreshPeaks(document, *documentTable.currentHeader);
    PeakCache fresh = document.peaks;
    document.peaks = kept;
    return fresh;
}

TEST_F(PeakScan, AnEditRescansOnlyTheBlocksItChanged) {
    openWandering(layouts[0], 100'000, 9);
    run(command::refreshAll);
    ASSERT_TRUE(current().peaks.built);
    // A mark no scan would write, in a block far from the edit: it stays while only the
    // edited blocks are scanned again.
    const std::size_t marked = 2 * 300;
    current().peaks.highs[marked] = 12'345;

    struct Step {
        const char* name;
        CommandWord command;
    };
    const Step sameLength[] = {
        {"an effect", command::invert},
        {"its undo", command::undo},
        {"its redo", command::redo},
    };
    // Frames 1,000 to 1,599 lie in blocks 3 to 6.
    selectFrames(1000, 600);
    for (const Step& step : sameLength) {
        SCOPED_TRACE(step.name);
        run(step.command);
        run(command::redrawWaveform);
        PeakCache expected = freshCache(current());
        EXPECT_EQ(current().peaks.highs[marked], 12'345) << "block 300 was scanned again";
        expected.highs[marked] = 12'345;
        EXPECT_EQ(current().peaks.lows, expected.lows);
        EXPECT_EQ(current().peaks.highs, expected.highs);
    }
    // The false value has to go before the length changes, as the comparisons below make no
    // allowance for a mark.
    current().peaks.highs[marked] = freshCache(current()).highs[marked];

    // After a change of length every later block moves: the cache is that of the new
    // samples, and undo and redo bring back the earlier ones.
    const Step changesOfLength[] = {
        {"delete", command::deleteSelection},
        {"undo", command::undo},
        {"redo", command::redo},
        {"undo again", command::undo},
        {"undo the inversion", command::undo},
    };
    selectFrames(2000, 333);
    for (const Step& step : changesOfLength) {
        SCOPED_TRACE(step.name);
        run(step.command);
        run(command::redrawWaveform);
        const PeakCache fresh = freshCache(current());
        EXPECT_EQ(current().peaks.frames, current().frameCount);
        EXPECT_EQ(current().peaks.lows, fresh.lows);
        EXPECT_EQ(current().peaks.highs, fresh.highs);
        // The groups of blocks that only moved are summed up again too.
        EXPECT_EQ(current().peaks.groupLows, fresh.groupLows);
        EXPECT_EQ(current().peaks.groupHighs, fresh.groupHighs);
    }
}

TEST_F(PeakScan, AChangeOfLengthRescansOnlyTheBlocksAtItsCut) {
    // Marks no scan would write, one block far before every cut and one far after: the first
    // stays where it is, the second moves with its block when the frames after the cut moved
    // by whole blocks, and a rescan would overwrite either.
    constexpr std::int64_t before = 10;
    constexpr std::int64_t after = 350;
    constexpr std::int16_t mark = 12'345;
    constexpr std::int64_t regrouped = 1 << 20;  // the frames after the cut fell into new blocks
    struct Step {
        const char* name;
        std::int32_t selFirst;  // -1: the selection as the step before left it
        std::int32_t selCount;
        CommandWord command;
        std::int64_t movedBlocks;
    };
    // The marked blocks are frames 2,560 to 2,815 and 89,600 to 89,855. The first two steps cut at
    // 99,488, behind both, so neither moves. Later cuts lie between them: removing 512 frames at
    // 50,100 takes block 350 to 348, and the undo, starting from a new mark at 350, takes it to
    // 352. Removing 333 frames is no shift by whole blocks.
    const Step steps[] = {
        {"a delete of the last two blocks", 99'488, 512, command::deleteSelection, 0},
        {"a paste of one block at the end", 99'488, 0, command::paste, 0},
        {"a delete of two blocks", 50'100, 512, command::deleteSelection, -2},
        {"its undo", -1, 0, command::undo, +2},
        {"its redo", -1, 0, command::redo, -2},
        {"a delete of three blocks on block bounds", 25'600, 768, command::deleteSelection, -3},
        {"a paste of one block at a cursor", 60'001, 0, command::paste, +1},
        {"a paste of one block over two", 30'000, 512, command::paste, -1},
        {"a delete of part of a block", 40'000, 333, command::deleteSelection, regrouped},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        openWandering(layout, 100'000, 17);
        const std::int64_t channels = layout.channels;
        // The 256 copied frames are one block, so a paste at a cursor adds one, and a paste over
        // 512 selected frames leaves the document one block shorter.
        selectFrames(1'000, 256);
        run(command::copy);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            run(command::redrawWaveform);
            ASSERT_TRUE(current().peaks.built);
            PeakCache& cache = current().peaks;
            cache.highs[static_cast<std::size_t>(before * channels)] = mark;
            cache.highs[static_cast<std::size_t>(after * channels)] = mark;
            if (step.selFirst >= 0) {
                selectFrames(step.selFirst, step.selCount);
            }
            run(step.command);
            run(command::redrawWaveform);

            PeakCache expected = freshCache(current());
            ASSERT_EQ(cache.highs.size(), expected.highs.size());
            EXPECT_EQ(cache.highs[static_cast<std::size_t>(before * channels)], mark)
                << "a block before the cut was scanned again";
            expected.highs[static_cast<std::size_t>(before * channels)] = mark;
            if (step.movedBlocks != regrouped) {
                const auto moved = static_cast<std::size_t>((after + step.movedBlocks) * channels);
                EXPECT_EQ(cache.highs[moved], mark) << "a block that only moved was scanned again";
                expected.highs[moved] = mark;
            }
            EXPECT_EQ(cache.frames, current().frameCount);
            EXPECT_EQ(cache.lows, expected.lows);
            EXPECT_EQ(cache.highs, expected.highs);
            // Put right for the next step.
            cache = freshCache(current());
        }
    }
}

TEST_F(PeakScan, AChangeTheCacheWasNotToldOfBuildsItAgain) {
    openWandering(layouts[1], 10'000, 13);
    run(command::refreshAll);
    // As a conversion does: new samples and a new revision, no range.
    current().samples.data()[5000] = 255;
    // The changed sample, 255, is the highest 8-bit value and lies in block 19. A cache that went
    // by reported ranges alone would keep that block's old peak.
    markChanged(current());
    run(command::redrawWaveform);
    EXPECT_EQ(current().peaks.highs, freshCache(current()).highs);
}

TEST_F(PeakScan, TheOverviewFramesTheViewAndInvertsTheSelection) {
    struct Case {
        const char* name;
        std::int32_t viewFrame;
        float magnification;
        std::int32_t selFirst;
        std::int32_t selCount;
        int frameLeft;  // the frame's left and right edges, in client pixels
        int frameRight;
        int selLeft;  // the selection's first and last inverted column, in client pixels
        int selRight;
    };
    // 63,200 frames over 632 columns: each column is 100 frames.
    const Case cases[] = {
        {"a page at 1 from frame 10000", 10'000, 1.0f, 0, 0, 4 + 100 - 1, 4 + 106 + 1, 0, -1},
        // Frames 10,068 to 10,699: the last in view closes column 106, column 107 is out.
        {"a page at 1 ending on a column's end", 10'068, 1.0f, 0, 0, 4 + 100 - 1, 4 + 106 + 1,
         0, -1},
        {"at 1/8, ending on a column's end", 4'944, 0.125f, 0, 0, 4 + 49 - 1, 4 + 99 + 1, 0,
         -1},
        {"at 1/8, a selection inside", 0, 0.125f, 2'050, 1'000, 4 + 0 - 1, 4 + 50 + 1, 4 + 20,
         4 + 30},
        {"the whole document", 0, 0.01f, 63'100, 100, 3, 636, 4 + 631, 4 + 631},
    };
    // One byte a frame, so viewFrame goes into viewStart unchanged. At magnification 1 the view
    // from frame 10,000 ends at 10,631, which is columns 100 to 106, and the frame's edges lie one
    // column outside these. At 1/8 a page is 5,056 frames: 4,944 to 9,999 is columns 49 to 99.
    // Selected frames 2,050 to 3,049 are columns 20 to 30.
    openWav("frame.wav", 1, 8, 11025, Bytes(63'200, 128));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current().viewStart = c.viewFrame;
        current().magnification = c.magnification;
        selectFrames(c.selFirst, c.selCount);
        run(command::redrawOverview);

        for (int x = 0; x < 640; ++x) {
            // Cases with nothing selected use 0 and -1, which no x satisfies: a bare cursor
            // inverts nothing in the strip.
            const bool inSelection = x >= c.selLeft && x <= c.selRight;
            const Colour frame = inSelection ? 0xFFFFFF : black;
            const Colour background = inSelection ? 0x000000 : testing::windowColour;
            const bool onFrame = x >= c.frameLeft && x <= c.frameRight;
            SCOPED_TRACE(x);
            EXPECT_EQ(canvas().pixel(x, stripTop), onFrame ? frame : background);
            EXPECT_EQ(canvas().pixel(x, 479), onFrame ? frame : background);
            // Between the top and bottom lines just the two edges are drawn. The line of the
            // silent samples, at row stripTop + 63, is out of the way.
            EXPECT_EQ(canvas().pixel(x, stripTop + 20),
                      x == c.frameLeft || x == c.frameRight ? frame : background);
        }
    }
}

TEST_F(PeakScan, TheOverviewHighlightFollowsADrag) {
    openWav("drag.wav", 1, 8, 11025, Bytes(63'200, 128));
    current().magnification = 0.125f;  // 8 frames a column in the waveform, 100 in the strip
    current().magnifiedToFit = false;
    run(command::refreshAll);
    // Takes one row across the whole client width, clear of the samples' line, so that stray
    // inversions beside the selection show too.
    auto stripRow = [&] {
        std::vector<Colour> row;
        for (int x = 0; x < 640; ++x) {
            row.push_back(canvas().pixel(x, stripTop + 10));
        }
        return row;
    };
    mouseButtonDown(4 + 25, 100, false);  // frame 200: overview column 2
    platform.pump();
    // Further out, back in, and out again: each step inverts only what changed.
    for (int x : {4 + 100, 4 + 300, 4 + 200, 4 + 250}) {
        mouseMoved(x, 100);
    }
    mouseButtonUp(4 + 250, 100);
    EXPECT_TRUE(platform.posted.empty()) << "the drag redrew in place";
    const std::vector<Colour> dragged = stripRow();
    // A full redraw paints the same selection from nothing; a column inverted once too often
    // during the drag would differ here.
    run(command::redrawOverview);
    EXPECT_EQ(dragged, stripRow());
    EXPECT_EQ(canvas().pixel(4 + 2, stripTop + 10), 0x000000);   // frame 200 on
    EXPECT_EQ(canvas().pixel(4 + 20, stripTop + 10), 0x000000);  // frame 2,000
    EXPECT_EQ(canvas().pixel(4 + 21, stripTop + 10), testing::windowColour);
}

}  // namespace
}  // namespace tessarune
