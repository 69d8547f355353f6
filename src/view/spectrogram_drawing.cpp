/*
 * Paints the cached spectrogram into the waveform area, one pixel column for each stretch of
 * frames. drawSpectrogram fetches the image, counts the columns that have sound and picks the
 * level of detail that suits the magnification. ColumnPainter then reduces each column's bins to
 * one byte a row, the loudest, and looks up its colour. The toggles only change a flag and post a
 * redraw command.
 */
#include "view/spectrogram_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "document/command_ids.h"
#include "platform/commands.h"
#include "view/peak_scan.h"
#include "view/spectrogram_cache.h"

namespace tessarune {

bool spectrogramLogFrequency = false;

namespace {

// A polynomial fit of a perceptually uniform map from dark blue through green to yellow:
// equal steps of level look like equal steps of brightness, and it reads in grey too.
Colour mapColour(double t) {
    constexpr std::array<std::array<double, 3>, 7> c{{
        {0.2777273272234177, 0.005407344544966578, 0.3340998053353061},
        {0.1050930431085774, 1.404613529898575, 1.384590162594685},
        {-0.3308618287255563, 0.214847559468213, 0.09509516302823659},
        {-4.634230498983486, -5.799100973351585, -19.33244095627987},
        {6.228269936347081, 14.17993336680509, 56.69055260068105},
        {4.776384997670288, -13.74514537774601, -65.35303263337234},
        {-5.435455855934631, 4.645852612178535, 26.3124352495832},
    }};
    Colour colour = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        // Horner's scheme from the highest coefficient down; the unsigned index counts from 5 to 0
        // and stops without wrapping. The clamp catches values the fit puts slightly outside 0 to
        // 1. At t = 0 the constant terms alone give the bytes 71, 1 and 85.
        double value = c[6][channel];
        for (std::size_t i = 6; i-- > 0;) {
            value = value * t + c[i][channel];
        }
        const auto byte = static_cast<Colour>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
        colour = (colour << 8) | byte;
    }
    return colour;
}

// Levels are bytes, so 256 entries replace a polynomial for every pixel.
const std::array<Colour, 256> colourTable = [] {
    std::array<Colour, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = mapColour(static_cast<double>(i) / 255.0);
    }
    return table;
}();

struct BinRange {
    int first;
    int end;
};

// The bins each row shows, the top row the highest frequencies.
std::vector<BinRange> rowBins(int rows) {
    std::vector<BinRange> ranges(static_cast<std::size_t>(rows));
    // On the logarithmic scale the fraction is an exponent of 513: 0 gives bin 1, 0.5 about bin 22
    // and 1 the end, so bin 0 is not shown. On the linear scale 0.5 gives bin 256.
    auto binAt = [](double fraction) {
        return spectrogramLogFrequency ? std::pow(double{spectrogramBins}, fraction)
                                       : fraction * spectrogramBins;
    };
    for (int r = 0; r < rows; ++r) {
        const double low = static_cast<double>(rows - 1 - r) / rows;
        const double high = static_cast<double>(rows - r) / rows;
        const int first = std::min(static_cast<int>(binAt(low)), spectrogramBins - 1);
        // Each row gets at least one bin, since max_element in paint needs a non-empty range; low
        // rows of the logarithmic scale may therefore repeat a bin. Holding first to the last bin
        // keeps the clamp's bounds in order.
        const int end = std::clamp(static_cast<int>(binAt(high)), first + 1, spectrogramBins);
        ranges[static_cast<std::size_t>(r)] = {first, end};
    }
    return ranges;
}

// The coarsest level whose columns are no wider than a pixel's frames.
const SpectrogramLevel& levelFor(const SpectrogramImage& image, double framesPerPixel) {
    // With hops of 64, 128, 256 and 512, 300 frames a pixel choose 256; below 128 the finest level
    // stays. The image must have a level.
    std::size_t chosen = 0;
    while (chosen + 1 < image.levels.size() &&
           static_cast<double>(image.levels[chosen + 1].hop) <= framesPerPixel) {
        ++chosen;
    }
    return image.levels[chosen];
}

// Column i of the waveform area covers frames [i / m, (i + 1) / m) after the view's start,
// at least the one it begins in.
std::int64_t pixelStartFrame(const AudioDocument& document, std::int64_t column) {
    // At magnification 0.5 column 3 begins 6 frames into the view; at 4 it begins in the view's
    // first frame, as columns 0 to 2 do.
    return document.viewStart / document.blockAlign +
           static_cast<std::int64_t>(std::floor(static_cast<double>(column) /
                                                static_cast<double>(document.magnification)));
}

class ColumnPainter {
public:
    // Keeps references to the image and level, so both must outlive the painter. The pixels start
    // in the colour of level 0, which remains wherever paint does not write.
    ColumnPainter(const SpectrogramImage& image, const SpectrogramLevel& level, int columns,
                  int height)
        : image_(image), level_(level), columns_(columns), height_(height),
          rowsPerChannel_(image.channels == 2 ? height / 2 : height),
          rows_(rowBins(rowsPerChannel_)),
          pixels_(static_cast<std::size_t>(columns) * height, colourTable[0]) {}

    // Pixel column x shows frames [first, end).
    void paint(int x, std::int64_t first, std::int64_t end) {
        // The range must not be empty. Frames 600 to 899 at a hop of 256 touch level columns 2 and
        // 3; the upper bound is also held to the last column there is.
        const std::int64_t from = first / level_.hop;
        const std::int64_t to = std::min((end - 1) / level_.hop, level_.columns - 1);
        for (int channel = 0; channel < image_.channels; ++channel) {
            loudestOver(from, to, channel);
            // Zero for the first channel. In stereo the second ends at the bottom edge: a height
            // of 201 gives 100 rows each, the second from row 101, with row 100 left as a gap.
            const int top = channel * (height_ - rowsPerChannel_);
            for (int r = 0; r < rowsPerChannel_; ++r) {
                const BinRange& bins = rows_[static_cast<std::size_t>(r)];
                // Takes the loudest bin, so a narrow tone stays visible when many bins share a
                // row.
                const std::uint8_t level =
                    *std::max_element(loudest_.begin() + bins.first, loudest_.begin() + bins.end);
                pixels_[static_cast<std::size_t>(top + r) * columns_ + x] = colourTable[level];
            }
        }
    }

    std::span<const Colour> pixels() const { return pixels_; }

private:
    void loudestOver(std::int64_t from, std::int64_t to, int channel) {
        const std::uint8_t* bins = level_.column(from, channel, image_.channels);
        std::copy(bins, bins + spectrogramBins, loudest_.begin());
        for (std::int64_t c = from + 1; c <= to; ++c) {
            bins = level_.column(c, channel, image_.channels);
            for (int k = 0; k < spectrogramBins; ++k) {
                loudest_[static_cast<std::size_t>(k)] =
                    std::max(loudest_[static_cast<std::size_t>(k)], bins[k]);
            }
        }
    }

    const SpectrogramImage& image_;
    const SpectrogramLevel& level_;
    int columns_;
    int height_;
    // Must be declared before rows_, which is built from it: members are initialised in the order
    // of their declaration.
    int rowsPerChannel_;
    std::vector<BinRange> rows_;
    std::vector<Colour> pixels_;
    std::array<std::uint8_t, spectrogramBins> loudest_{};
};

}  // namespace

Colour spectrogramColour(std::uint8_t level) { return colourTable[level]; }

// False means that no image is ready and nothing was drawn; true is also returned when there is
// nothing to draw.
bool drawSpectrogram(const AudioDocument& document, const WavHeader& header, Canvas& canvas,
                     int columns, int top, int height) {
    const SpectrogramImage* image = spectrogramOf(document, header);
    if (image == nullptr) {
        return false;
    }
    if (image->levels.empty() || columns <= 0 || height <= 0) {
        return true;
    }
    const std::int64_t readable = std::min(readableFrames(document), image->frames);
    auto framesOf = [&](int x) {
        const std::int64_t first = pixelStartFrame(document, x);
        // When several pixels share a frame, each still gets that one frame. Past the sound the
        // limit puts the end at or before the start, which is how the loop below finds the last
        // column.
        return std::pair{first, std::min(readable, std::max(first + 1, pixelStartFrame(document, x + 1)))};
    };
    // Only the columns with sound.
    int drawn = 0;
    for (; drawn < columns; ++drawn) {
        const auto [first, end] = framesOf(drawn);
        if (first >= end) {
            break;
        }
    }
    if (drawn == 0) {
        return true;
    }
    const double framesPerPixel = 1.0 / static_cast<double>(document.magnification);
    // Sized to the drawn columns only, so the area after the end of the sound is not painted over.
    ColumnPainter painter(*image, levelFor(*image, framesPerPixel), drawn, height);
    for (int x = 0; x < drawn; ++x) {
        const auto [first, end] = framesOf(x);
        painter.paint(x, first, end);
    }
    canvas.drawPixels(4, top, drawn, height, painter.pixels());
    return true;
}

// This choice is kept in each document, while the frequency scale below is one setting for all of
// them.
void toggleSpectrogram() {
    AudioDocument& document = *documentTable.currentDocument;
    document.showsSpectrogram = !document.showsSpectrogram;
    postCommand(command::redrawWaveform);
}

void toggleSpectrogramLogFrequency() {
    spectrogramLogFrequency = !spectrogramLogFrequency;
    postCommand(command::redrawWaveform);
}

// Posts no redraw, and leaves each document's own showsSpectrogram as it is.
void resetSpectrogramDrawing() { spectrogramLogFrequency = false; }

}  // namespace tessarune
