#include "view/waveform_drawing.h"

#include <algorithm>
#include <cmath>

#include "document/text_buffer.h"
#include "document/window_entries.h"
#include "formats/little_endian.h"
#include "platform/main_window.h"

namespace tessarune {

std::int32_t waveHeight = 272;
std::int32_t lastLeftColumn = 0;
std::int32_t lastRightColumn = 0;

namespace {

constexpr int waveTop = 64;
constexpr int stripHeight = 128;
constexpr const char* noSampleData = "This file has no sample data.";

struct Label {
    const char* text;
    int left;
    int top;
    int right;
    int bottom;
};

constexpr Label labels[] = {
    {"Unit", 104, 4, 136, 28},   {"Magnify", 240, 4, 298, 28}, {"Start", 8, 36, 44, 60},
    {"Length", 134, 36, 184, 60}, {"End", 274, 36, 304, 60},
};

// Columns the waveform and the strip draw in: x = 4 .. W' + 3.
int drawingColumns() { return mainWindow().clientSize().width - 8; }

bool isWideDocument() { return documentTable.currentHeader->bitsPerSample == 16; }
bool isStereoDocument() { return documentTable.currentHeader->channels == 2; }

// The left (channel 0) or right sample of the frame at byte offset o.
int sampleAt(const AudioDocument& document, std::int64_t offset, int channel) {
    const std::uint8_t* frame = document.samples.data() + offset;
    if (isWideDocument()) {
        return loadI16(frame + 2 * channel);
    }
    return frame[channel] - 128;
}

void drawLabel(Canvas& canvas, const char* text, int left, int top, int right, int bottom) {
    canvas.fill(left, top, right, bottom, SystemColour::menu);
    canvas.text(left, top, text, black);
}

// One channel's polyline through a sample per column.
struct Trace {
    int centre;
    int previousY = 0;
};

}  // namespace

void paintView(Canvas& canvas) {
    updateTitle();
    for (const Label& label : labels) {
        drawLabel(canvas, label.text, label.left, label.top, label.right, label.bottom);
    }
    drawLabel(canvas, formatText("Size:  %d samples", documentTable.currentDocument->frameCount).data(),
              490, 4, 640, 28);
    const Colour previous = canvas.selectPen(black);
    canvas.moveTo(0, 29);
    canvas.lineTo(mainWindow().clientSize().width, 29);
    canvas.selectPen(previous);
    drawOverview(*documentTable.currentDocument, canvas);
    drawWaveform(*documentTable.currentDocument, canvas);
}

void drawWaveform(const AudioDocument& document, Canvas& canvas) {
    const int width = mainWindow().clientSize().width;
    const int columns = drawingColumns();
    canvas.fill(0, waveTop, width, waveTop + waveHeight, SystemColour::window);
    if (document.dataBytes == 0) {
        canvas.text(64, 72 + waveHeight / 2, noSampleData, black);
        return;
    }
    const Colour previousPen = canvas.selectPen(black);
    const double amplitude = isWideDocument() ? 32768.0 : 128.0;
    const int half = (waveHeight - 4) / 2;
    double scale = half / amplitude;
    const bool stereo = isStereoDocument();
    Trace left{68 + half};
    Trace right{0};
    if (stereo) {
        scale /= 2;
        const int quarter = (waveHeight - 4) / 4;
        left.centre = 67 + quarter;
        right.centre = left.centre + half;
    }
    canvas.moveTo(4, left.centre);
    canvas.lineTo(columns + 3, left.centre);
    if (stereo) {
        canvas.moveTo(4, right.centre);
        canvas.lineTo(columns + 3, right.centre);
    }

    double position = 0.0;
    int previousX = 4;
    for (int i = 0; i < columns; ++i) {
        const int x = i + 4;
        const auto frame = static_cast<std::int64_t>(std::floor(position));
        const std::int64_t offset = frame * document.blockAlign - document.windowStart +
                                    document.viewStart;
        if (offset >= document.windowLength || offset >= document.dataBytes || offset < 0) {
            break;
        }
        auto step = [&](Trace& trace, int channel, Colour pen) {
            const int y = static_cast<int>(sampleAt(document, offset, channel) * scale);
            canvas.selectPen(pen);
            canvas.moveTo(previousX, trace.centre - (i == 0 ? y : trace.previousY));
            canvas.lineTo(x, trace.centre - y);
            trace.previousY = y;
        };
        step(left, 0, red);
        if (stereo) {
            step(right, 1, blue);
        }
        previousX = x;
        position += 1.0 / document.magnification;
    }
    canvas.selectPen(previousPen);
    drawSelection(document, canvas, 0, 0, false);
}

void drawOverview(const AudioDocument& document, Canvas& canvas) {
    const ClientSize client = mainWindow().clientSize();
    const int top = client.height - stripHeight;
    canvas.fill(0, top, client.width, client.height, SystemColour::window);
    if (document.dataBytes == 0) {
        canvas.text(4, top + 4, noSampleData, black);
        return;
    }
    const int columns = drawingColumns();
    const double step = static_cast<double>(document.frameCount) / columns;
    const auto firstColumn =
        static_cast<int>(std::int64_t{document.windowStart} * columns / document.dataBytes + 4);
    const auto count =
        static_cast<int>(std::int64_t{document.windowLength} * columns / document.dataBytes);
    const double amplitude = isWideDocument() ? 32768.0 : 128.0;
    double scale = 64.0 / amplitude;
    int zero = 63;
    const bool stereo = isStereoDocument();
    if (stereo) {
        zero = 31;
        scale /= 2;
    }
    const Colour previousPen = canvas.selectPen(black);
    double position = 0.0;
    for (int x = firstColumn; x < firstColumn + count; ++x) {
        const std::int64_t offset =
            static_cast<std::int64_t>(std::floor(position)) * document.blockAlign;
        if (offset >= document.windowLength) {
            break;
        }
        auto bar = [&](int channel, int base, Colour pen) {
            const int s = sampleAt(document, offset, channel);
            if (s != 0) {
                canvas.selectPen(pen);
                canvas.moveTo(x, top + base);
                canvas.lineTo(x, top + base - static_cast<int>(s * scale));
            }
        };
        bar(0, zero, red);
        if (stereo) {
            bar(1, zero + 64, blue);
        }
        position += step;
    }
    canvas.selectPen(previousPen);
}

std::int32_t selectionLeftColumn(const AudioDocument& document) {
    const std::int32_t frames = (document.selStart - document.viewStart) / document.blockAlign;
    return static_cast<std::int32_t>(frames * static_cast<double>(document.magnification));
}

std::int32_t selectionRightColumn(const AudioDocument& document) {
    const std::int32_t frames = (document.selEnd - document.viewStart) / document.blockAlign;
    return static_cast<std::int32_t>(
        std::floor((frames + 1.0) * static_cast<double>(document.magnification) - 1.0));
}

void drawSelection(const AudioDocument& document, Canvas& canvas, std::int32_t left,
                   std::int32_t right, bool given) {
    if (!given) {
        left = selectionLeftColumn(document);
        right = selectionRightColumn(document);
        lastLeftColumn = left;
        lastRightColumn = right;
    }
    const int columns = drawingColumns();
    if (lastLeftColumn >= columns || lastRightColumn < 0) {
        return;
    }
    left = std::max(left, 0);
    right = std::min(right, columns - 1);
    canvas.invert(left + 4, 68, right - left + 1, waveHeight - 4);
}

void resetWaveformDrawing() {
    waveHeight = 272;
    lastLeftColumn = 0;
    lastRightColumn = 0;
}

}  // namespace tessarune
