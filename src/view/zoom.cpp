#include "view/zoom.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/command_ids.h"
#include "platform/commands.h"
#include "platform/controls.h"
#include "view/positions.h"

namespace tessarune {

namespace {

// "1/8" stays in the list even for a document that fits at 1.
constexpr int alwaysListedLevels = 7;

AudioDocument& current() { return *documentTable.currentDocument; }

// The magnification at which the current document fills the view.
float fitOfCurrent() { return filledMagnification(current().frameCount, waveformColumns()); }

bool above(float candidate, float magnification) {
    return static_cast<double>(candidate) > static_cast<double>(magnification) * (1.0 + 1e-6);
}
bool below(float candidate, float magnification) {
    return static_cast<double>(candidate) < static_cast<double>(magnification) * (1.0 - 1e-6);
}

// The nearest step in or out from the magnification, among the listed levels and Fit; none
// at either end.
std::optional<float> nextStep(float magnification, bool in) {
    const float fit = fitOfCurrent();
    const int levels = magnificationLevels(current().frameCount, waveformColumns());
    // Out, no step goes past the view of the whole document (or 1/8 for a short one).
    const float furthestOut = std::min(fit, levelMagnification(alwaysListedLevels - 1));
    std::optional<float> best;
    auto consider = [&](float candidate) {
        if (in ? above(candidate, magnification)
               : below(candidate, magnification) && !below(candidate, furthestOut)) {
            if (!best || (in ? candidate < *best : candidate > *best)) {
                best = candidate;
            }
        }
    };
    for (int level = 0; level < levels; ++level) {
        consider(levelMagnification(level));
    }
    consider(fit);
    return best;
}

// The current document's view at a new magnification, the frame at `anchorColumn` of the
// waveform area kept there where the document's ends allow. Not yet redrawn.
void magnifyAround(float magnification, double anchorColumn) {
    AudioDocument& document = current();
    const std::int64_t blockAlign = document.blockAlign;
    const std::int64_t viewFrame = document.viewStart / blockAlign;
    const auto anchorFrame = viewFrame + static_cast<std::int64_t>(
        std::floor(anchorColumn / static_cast<double>(document.magnification)));
    std::int64_t first = anchorFrame - static_cast<std::int64_t>(std::floor(
                                           anchorColumn / static_cast<double>(magnification)));
    document.magnification = magnification;
    document.magnifiedToFit = false;
    // Where it can, the view stays filled to its right edge.
    const std::int64_t lastFirst = std::max<std::int64_t>(0, document.frameCount - framesInView(document));
    first = std::clamp<std::int64_t>(first, 0, lastFirst);
    document.viewStart = static_cast<std::int32_t>(first * blockAlign);
}

void showZoom() {
    updateScrollbar();
    showMagnification();
    postCommand(command::redrawWaveform);
}

void stepAround(int steps, double anchorColumn) {
    for (int i = 0; i < std::abs(steps); ++i) {
        const std::optional<float> next = nextStep(current().magnification, steps > 0);
        if (!next) {
            break;
        }
        magnifyAround(*next, anchorColumn);
        current().magnifiedToFit = *next == fitOfCurrent();
    }
}

}  // namespace

float levelMagnification(int level) { return std::ldexp(largestMagnification, -level); }

std::string levelName(int level) {
    const float magnification = levelMagnification(level);
    if (magnification >= 1.0f) {
        return std::to_string(static_cast<int>(magnification));
    }
    return "1/" + std::to_string(static_cast<long long>(std::ldexp(1.0, level - 3)));
}

int magnificationLevels(std::int64_t frames, int columns) {
    columns = std::max(columns, 1);
    int levels = alwaysListedLevels;
    while (static_cast<double>(levelMagnification(levels - 1)) * static_cast<double>(frames) >
           columns) {
        ++levels;
    }
    return levels;
}

float filledMagnification(std::int64_t frames, int columns) {
    if (frames <= 0) {
        return 1.0f;
    }
    columns = std::max(columns, 1);
    const auto count = static_cast<double>(frames);
    auto magnification = static_cast<float>(columns / count);
    // Rounded up, the last frame's column is the area's last and a selection's highlight
    // reaches it; unless that pushes the last frame past the area, as for a very long one.
    if (static_cast<double>(magnification) * count < columns) {
        magnification = std::nextafter(magnification, largestMagnification);
    }
    if (static_cast<double>(magnification) * (count - 1) >= columns) {
        while (static_cast<double>(magnification) * count > columns) {
            magnification = std::nextafter(magnification, 0.0f);
        }
    }
    return std::min(magnification, largestMagnification);
}

void zoomIn() {
    stepAround(1, waveformColumns() / 2.0);
    showZoom();
}

void zoomOut() {
    stepAround(-1, waveformColumns() / 2.0);
    showZoom();
}

void zoomAtColumn(int steps, double anchorColumn) {
    stepAround(steps, anchorColumn);
    showZoom();
}

void zoomToFit() {
    magnifyAround(fitOfCurrent(), waveformColumns() / 2.0);
    current().magnifiedToFit = true;
    showZoom();
}

void zoomToSelection() {
    AudioDocument& document = current();
    if (document.selLength == 0) {
        return;
    }
    const std::int64_t blockAlign = document.blockAlign;
    const std::int64_t frames = document.selLength / blockAlign;
    document.magnification = filledMagnification(frames, waveformColumns());
    document.magnifiedToFit = false;
    // A selection too short to fill the view even at 8 sits in its middle.
    const std::int64_t spare = std::max<std::int64_t>(0, framesInView(document) - frames);
    const std::int64_t lastFirst = std::max<std::int64_t>(0, document.frameCount - framesInView(document));
    const std::int64_t first =
        std::clamp<std::int64_t>(document.selStart / blockAlign - spare / 2, 0, lastFirst);
    document.viewStart = static_cast<std::int32_t>(first * blockAlign);
    showZoom();
}

void keepFitted() {
    AudioDocument& document = current();
    if (document.magnifiedToFit) {
        document.magnification = fitOfCurrent();
        document.viewStart = 0;
    }
}

void fitWhenLonger(AudioDocument& document) {
    if (document.frameCount > waveformColumns()) {
        document.magnifiedToFit = true;
        document.magnification = filledMagnification(document.frameCount, waveformColumns());
        document.viewStart = 0;
    }
}

void applyChosenMagnification() {
    const int entry = controls().currentItem(control::magnificationCombo);
    const int levels = magnificationLevels(current().frameCount, waveformColumns());
    if (entry == levels) {
        zoomToFit();
    } else if (entry >= 0 && entry < levels) {
        magnifyAround(levelMagnification(entry), waveformColumns() / 2.0);
        showZoom();
    }
}

}  // namespace tessarune
