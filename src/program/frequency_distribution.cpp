/*
 * Measures the spectrum of the current part, keeps it in one state shared by the whole unit, and
 * draws it, reads it out and exports it from there. Opening the window and following the selection
 * both run measure and then, if it was not cancelled, present, which hands title and picture to
 * the window. Choosing another FFT size takes the same path, while choosing another axis only
 * draws again. Drawing and pointer readout build their axes with the same functions, so a position
 * under the pointer means what the plot shows there.
 */
#include "program/frequency_distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "effects/change_frequency.h"
#include "platform/plot_windows.h"
#include "program/distribution_windows.h"
#include "view/plot_drawing.h"

namespace tessarune {

namespace {

constexpr std::string_view windowName = "Frequency Distribution";

// The numbers follow the order of the options array below, because the window names an option by
// its number.
enum Option { sizeOption, axisOption };

// Each size is twice the one before: chosenFftSize shifts the smallest size by the index in this
// list, so an entry cannot be left out or moved alone.
constexpr std::array<std::string_view, 9> sizeChoices{
    "256", "512", "1024", "2048", "4096", "8192", "16384", "32768", "65536"};
constexpr std::array<std::string_view, 2> axisChoices{"Logarithmic", "Linear"};
constexpr std::array<PlotOption, 2> options{{
    {"FFT size", sizeChoices},
    {"Frequency axis", axisChoices},
}};
constexpr PlotWindowLayout layout{windowName, options};

// The lowest level the plot shows.
constexpr double plotFloorDb = -120.0;
constexpr std::array<Colour, 2> channelColours{red, blue};

constexpr int defaultSizeChoice = 4;  // 4096
// Stops the build when the list's default and the meter's default differ: 256 shifted by 4 is
// 4096.
static_assert(smallestFftSize << defaultSizeChoice == defaultFftSize);

// After a cancelled measurement, part is already the new one while spectrum and title still belong
// to the earlier one.
struct ShownState {
    PlottedPart part;
    Spectrum spectrum;
    std::string title{windowName};
    // The options as the user chose them, kept while the program runs.
    int sizeChoice = defaultSizeChoice;
    int axisChoice = 0;
};

ShownState shown;

int chosenFftSize() { return smallestFftSize << shown.sizeChoice; }

bool logarithmicAxis() { return shown.axisChoice == 0; }

// The axis ends at half the sample rate, the highest frequency samples can carry. The lower limit
// of 1 Hz for the top keeps the axis from shrinking to nothing when the rate is 0, as in an empty
// spectrum.
PlotAxis frequencyAxis(const Spectrum& spectrum) {
    const double top = std::max(spectrum.sampleRate / 2.0, 1.0);
    if (logarithmicAxis()) {
        // A logarithmic axis cannot start at zero, so it starts at the first bin above it, but not
        // below 1 Hz. At 44100 Hz and 4096 points that is about 10.8 Hz, with the top at 22050.
        // Half the top is the limit for the start, which leaves at least one octave to show.
        return {std::min(std::max(spectrum.binFrequency(1), 1.0), top / 2), top, true};
    }
    return {0.0, top, false};
}

PlotAxis levelAxis(const Spectrum& spectrum) {
    double loudest = plotFloorDb;
    for (const std::vector<double>& levels : spectrum.levelsDb) {
        // The largest element is read without a check, so a channel in the spectrum must have at
        // least one level.
        loudest = std::max(loudest, *std::max_element(levels.begin(), levels.end()));
    }
    // The top goes up in whole tens and is never below 0 dB: a loudest level of -3.2 gives 0, one
    // of 3.2 gives 10.
    return {plotFloorDb, std::max(0.0, std::ceil(loudest / 10.0) * 10.0), false};
}

std::string frequencyLabel(double hz) {
    char text[16];
    // From 1000 Hz on the label counts in thousands: 500 stays "500", 12500 becomes "12.5k".
    if (hz >= 1000.0) {
        std::snprintf(text, sizeof text, "%gk", hz / 1000.0);
    } else {
        std::snprintf(text, sizeof text, "%g", hz);
    }
    return text;
}

std::string levelLabel(double db) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", db);
    return text;
}

void drawSpectrum(Canvas& canvas) {
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    const Spectrum& spectrum = shown.spectrum;
    if (spectrum.levelsDb.empty()) {
        canvas.fill(0, 0, plotCanvasWidth, plotCanvasHeight, SystemColour::window);
        canvas.text(area.left, area.top, "No sound to measure", black);
        return;
    }
    const PlotAxis x = frequencyAxis(spectrum);
    const PlotAxis y = levelAxis(spectrum);
    drawPlotFrame(canvas, plotCanvasWidth, plotCanvasHeight, area, x, frequencyLabel, y,
                  levelLabel);
    // One list of frequencies, as long as the first channel's levels, serves all curves, so the
    // channels must have equally many bins.
    std::vector<double> frequencies(spectrum.levelsDb[0].size());
    for (std::size_t bin = 0; bin < frequencies.size(); ++bin) {
        frequencies[bin] = spectrum.binFrequency(bin);
    }
    for (std::size_t c = 0; c < spectrum.levelsDb.size(); ++c) {
        drawCurve(canvas, area, x, y, frequencies, spectrum.levelsDb[c],
                  channelColours[c % channelColours.size()]);
    }
}

void redraw() {
    PlotWindows& windows = plotWindows();
    // Without a canvas nothing is drawn; one that was acquired is handed back once the drawing is
    // complete.
    if (Canvas* canvas = windows.acquireCanvas(frequencyDistributionWindow)) {
        drawSpectrum(*canvas);
        windows.releaseCanvas(frequencyDistributionWindow, *canvas);
    }
}

// "1000.0 Hz (B5), -20.0 dB; curve -6.0 dB" (or "; left ...; right ..."): the pointer's
// frequency, its nearest note and level, and each curve's level at the bin nearest it.
std::string readoutAt(int x, int y) {
    const Spectrum& spectrum = shown.spectrum;
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    if (spectrum.levelsDb.empty()) {
        return {};
    }
    const std::optional<double> hz = valueAtColumn(area, frequencyAxis(spectrum), x);
    const std::optional<double> db = valueAtRow(area, levelAxis(spectrum), y);
    // Both axes must give a value; otherwise the readout is empty.
    if (!hz || !db) {
        return {};
    }
    const std::string note = nearestNoteName(*hz);
    char text[160];
    std::snprintf(text, sizeof text, "%.1f Hz%s%s%s, %.1f dB", *hz, note.empty() ? "" : " (",
                  note.c_str(), note.empty() ? "" : ")", *db);
    std::string readout = text;
    // The bin nearest the pointer: 1000 Hz at 4096 points and 44100 Hz gives 92.9, so bin 93. The
    // divisor is at least 1, so a rate of 0 cannot divide by zero.
    const auto bin = static_cast<std::size_t>(std::lround(*hz * spectrum.fftSize /
                                                          std::max(spectrum.sampleRate, 1u)));
    const bool stereo = spectrum.levelsDb.size() == 2;
    for (std::size_t c = 0; c < spectrum.levelsDb.size(); ++c) {
        const std::vector<double>& levels = spectrum.levelsDb[c];
        // The bin is held to the last one, so that rounding at the right edge cannot read past the
        // levels.
        std::snprintf(text, sizeof text, "; %s %.1f dB",
                      !stereo ? "curve" : c == 0 ? "left" : "right",
                      levels[std::min(bin, levels.size() - 1)]);
        readout += text;
    }
    return readout;
}

// Measures the current part with the chosen size; false when the user cancelled, the shown
// spectrum then as it was.
bool measure() {
    const PlottedPart part = currentPlottedPart();
    // Not asked again, even when cancelled, until the part changes once more.
    shown.part = part;
    // Having no document counts as measured: the caller then presents an empty plot under the
    // plain window name.
    if (part.document == nullptr) {
        shown.spectrum = {};
        shown.title = windowName;
        return true;
    }
    const WavHeader& header = *documentTable.currentHeader;
    const MeasuredPart measured = measuredPartOf(*part.document);
    SpectrumMeter meter(header, chosenFftSize());
    // The meter gathers its sums apart from shown, and the spectrum and title are replaced only
    // after the whole part has gone through. That is why a cancelled run leaves the old curves
    // intact.
    if (!measureInPieces(windowName, *part.document, header, measured,
                         [&](std::span<const std::uint8_t> bytes) { meter.add(bytes); })) {
        return false;
    }
    shown.spectrum = meter.finish();
    shown.title = plotTitle(windowName, *part.document, measured);
    return true;
}

void present() {
    PlotWindows& windows = plotWindows();
    windows.setTitle(frequencyDistributionWindow, shown.title);
    // The old readout told of the former curves, so it is emptied until the pointer moves again.
    windows.setReadout(frequencyDistributionWindow, "");
    redraw();
}

void procedure(int, const PlotMessage& message) {
    switch (message.kind) {
        case PlotMessage::Kind::optionChosen:
            if (message.option == sizeOption) {
                const int previous = shown.sizeChoice;
                // The choice is stored before measuring because measure takes its size from it.
                // Clamping to 0 to 8 keeps the shift within 256 to 65536.
                shown.sizeChoice =
                    std::clamp(message.choice, 0, static_cast<int>(sizeChoices.size()) - 1);
                if (measure()) {
                    present();
                } else {
                    // Cancelled: the list shows the size of the spectrum still shown.
                    shown.sizeChoice = previous;
                    plotWindows().setChoice(frequencyDistributionWindow, sizeOption, previous);
                }
            } else {
                // The spectrum does not depend on the axis, so it is drawn again without
                // measuring. A choice other than 0 counts as linear.
                shown.axisChoice = message.choice == 0 ? 0 : 1;
                redraw();
            }
            break;
        case PlotMessage::Kind::pointerMoved:
            plotWindows().setReadout(frequencyDistributionWindow,
                                     readoutAt(message.x, message.y));
            break;
        case PlotMessage::Kind::pointerLeft:
            plotWindows().setReadout(frequencyDistributionWindow, "");
            break;
        case PlotMessage::Kind::exportPressed:
            if (!shown.spectrum.levelsDb.empty()) {
                exportCsv(spectrumCsv(shown.spectrum), "-spectrum.csv");
            }
            break;
        case PlotMessage::Kind::closed:
            break;
    }
}

}  // namespace

void openFrequencyDistribution() {
    // A cancelled measurement shows nothing.
    if (documentTable.documentCount == 0 || !measure()) {
        return;
    }
    PlotWindows& windows = plotWindows();
    windows.show(frequencyDistributionWindow, layout, procedure);
    // The choices outlive a closed window, so a window shown again is told which ones the spectrum
    // was measured with.
    windows.setChoice(frequencyDistributionWindow, sizeOption, shown.sizeChoice);
    windows.setChoice(frequencyDistributionWindow, axisOption, shown.axisChoice);
    present();
}

void followFrequencyDistribution() {
    // The order matters: a closed window costs no measurement, and measure, which changes the
    // state, runs only when the part differs from the last one tried.
    if (plotWindows().isShown(frequencyDistributionWindow) &&
        currentPlottedPart() != shown.part && measure()) {
        present();
    }
}

// The reference is to the shared state, so its content changes with the next completed
// measurement.
const Spectrum& shownSpectrum() { return shown.spectrum; }

// This also takes the options back to their defaults, 4096 points and the logarithmic axis.
void resetFrequencyDistribution() { shown = {}; }

}  // namespace tessarune
