#include "view/time_ruler.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/main_window.h"
#include "view/positions.h"
#include "view/time_text.h"
#include "view/waveform_drawing.h"

namespace tessarune {

namespace {

// A labelled step and the parts a minor tick divides it into (1: none).
struct Step {
    std::int64_t size;
    int parts;
};

constexpr std::int64_t second = 1000;
constexpr std::int64_t minute = 60 * second;
constexpr std::int64_t hour = 60 * minute;

// Past ten seconds a time counts in the steps of a clock.
constexpr Step clockSteps[] = {
    {15 * second, 3}, {30 * second, 6}, {minute, 6},      {2 * minute, 4},  {5 * minute, 5},
    {10 * minute, 5}, {15 * minute, 3}, {30 * minute, 6}, {hour, 4},
};

// Minor ticks fall on whole units: 10 in fives, 20 in fours, 50 in fives, 2 in halves.
int partsOf(std::int64_t size, int mantissa) {
    const int preferred = mantissa == 2 ? 4 : 5;
    if (size % preferred == 0) {
        return preferred;
    }
    return size % 2 == 0 ? 2 : 1;
}

// 1, 2, 5, 10, ... of the unit; in the time unit, clock steps from 15 s to an hour and then
// 1, 2, 5, 10, ... hours.
std::vector<Step> candidateSteps() {
    std::vector<Step> steps;
    const bool clock = displayUnit == DisplayUnit::time;
    for (std::int64_t power = 1; power <= 1'000'000'000'000'000; power *= 10) {
        for (const int mantissa : {1, 2, 5}) {
            const std::int64_t size = mantissa * power;
            if (!clock || size <= 10 * second) {
                steps.push_back({size, partsOf(size, mantissa)});
            }
            if (clock && size > 1 && power <= 1'000'000'000) {
                steps.push_back({size * hour, partsOf(size, mantissa)});
            }
        }
    }
    if (clock) {
        steps.insert(steps.end(), std::begin(clockSteps), std::end(clockSteps));
    }
    std::sort(steps.begin(), steps.end(), [](Step a, Step b) { return a.size < b.size; });
    return steps;
}

// The display unit's count for one frame of the current document.
double unitsPerFrame() {
    const WavHeader& header = *documentTable.currentHeader;
    switch (displayUnit) {
        case DisplayUnit::samples:
            return 1.0;
        case DisplayUnit::bytes:
            return header.blockAlign;
        case DisplayUnit::milliseconds:
        case DisplayUnit::time:
            break;
    }
    return 1000.0 / std::max<std::uint32_t>(header.sampleRate, 1);
}

// A time label leaves out the hours of a document shorter than an hour and the
// milliseconds of a step of whole seconds: "1:30", "0:00:01.500".
std::string labelOf(std::int64_t value, std::int64_t step, bool withHours) {
    if (displayUnit != DisplayUnit::time) {
        return std::to_string(value);
    }
    std::string text = timeText(value);
    if (step % second == 0) {
        text.erase(text.size() - 4);
    }
    if (!withHours) {
        text.erase(0, text.find(':') + 1);
        if (text.size() > 1 && text[0] == '0' && text[1] != ':') {
            text.erase(0, 1);
        }
    }
    return text;
}

int labelRoom(const std::string& label) {
    return static_cast<int>(label.size()) * rulerCharacterWidth + rulerLabelGap;
}

}  // namespace

std::vector<RulerTick> rulerTicks(const AudioDocument& document, int columns) {
    std::vector<RulerTick> ticks;
    if (document.dataBytes <= 0 || columns <= 0) {
        return ticks;
    }
    const double perFrame = unitsPerFrame();
    const double magnification = document.magnification;
    const double unitsPerPixel = perFrame / magnification;
    const double firstFrame = static_cast<double>(document.viewStart / document.blockAlign);
    const double lastFrame =
        std::min<double>(document.frameCount, firstFrame + columns / magnification);
    const auto largest = static_cast<std::int64_t>(std::ceil(lastFrame * perFrame));
    const bool withHours = document.frameCount * perFrame >= static_cast<double>(hour) ||
                           displayUnit != DisplayUnit::time;

    const std::vector<Step> steps = candidateSteps();
    Step chosen = steps.back();
    for (const Step& step : steps) {
        // The widest label in view is that of the largest value.
        if (step.size / unitsPerPixel >= labelRoom(labelOf(largest, step.size, withHours))) {
            chosen = step;
            break;
        }
    }
    std::int64_t minor = chosen.size / chosen.parts;
    if (minor / unitsPerPixel < 4.0) {
        minor = chosen.size;
    }

    auto first = static_cast<std::int64_t>(std::ceil(firstFrame * perFrame / minor)) * minor;
    for (std::int64_t value = first; value <= largest; value += minor) {
        const double column = std::floor((value / perFrame - firstFrame) * magnification);
        if (column >= columns) {
            break;
        }
        if (column < 0) {
            continue;
        }
        RulerTick tick{static_cast<int>(column), value % chosen.size == 0, {}};
        if (tick.labelled) {
            tick.label = labelOf(value, chosen.size, withHours);
        }
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

void drawRuler(const AudioDocument& document, Canvas& canvas) {
    const int width = mainWindow().clientSize().width;
    const int bottom = rulerTop + rulerHeight - 1;
    canvas.fill(0, rulerTop, width, rulerTop + rulerHeight, SystemColour::menu);
    const Colour previous = canvas.selectPen(black);
    canvas.moveTo(0, bottom);
    canvas.lineTo(width, bottom);
    for (const RulerTick& tick : rulerTicks(document, waveformColumns())) {
        const int x = tick.column + 4;
        canvas.moveTo(x, bottom - (tick.labelled ? 8 : 4));
        canvas.lineTo(x, bottom);
        if (tick.labelled) {
            canvas.text(x + 2, rulerTop + 1, tick.label, black);
        }
    }
    canvas.selectPen(previous);
}

}  // namespace tessarune
