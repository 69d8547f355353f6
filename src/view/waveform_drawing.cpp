/*
 * Paints the waveform area, the overview strip along the window's bottom and the labels above
 * them. drawWaveform and drawOverview clear their own area, then lay down the sound, the markers,
 * the inverted selection and the play line, in that order; paintView calls both and adds the
 * title, status fields and level meter. The selection is shown by inverting pixels, so the columns
 * last inverted are remembered, and updateOverviewSelection uses that record to change just the
 * difference. Column c of either area is drawn at x = c + 4.
 */
#include "view/waveform_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/window_entries.h"
#include "formats/little_endian.h"
#include "platform/main_window.h"
#include "view/level_meter.h"
#include "view/marker_view.h"
#include "view/peak_scan.h"
#include "view/play_cursor.h"
#include "view/positions.h"
#include "view/spectrogram_drawing.h"
#include "view/status_bar.h"
#include "view/time_ruler.h"

namespace tessarune {

std::int32_t waveHeight = 252;
std::int32_t lastLeftColumn = 0;
std::int32_t lastRightColumn = 0;
// A right column before the left one is an empty range: nothing in the strip is inverted.
std::int32_t lastOverviewLeft = 0;
std::int32_t lastOverviewRight = -1;

namespace {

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
    {"Unit", 104, 4, 136, 28},   {"Magnify", 296, 4, 354, 28}, {"Start", 8, 36, 44, 60},
    {"Length", 134, 36, 184, 60}, {"End", 274, 36, 304, 60},
};

// The header comes from the document table, not from the document handed to the drawing functions,
// so the document drawn must be the current one.
const WavHeader& currentHeader() { return *documentTable.currentHeader; }
bool isWideDocument() { return currentHeader().bitsPerSample == 16; }
bool isStereoDocument() { return currentHeader().channels == 2; }

// The left (channel 0) or right sample of the frame at byte offset o.
int sampleAt(const AudioDocument& document, std::int64_t offset, int channel) {
    // The offset counts from the first byte in memory, not from the start of the document's data;
    // the callers stop at windowLength before they ask.
    const std::uint8_t* frame = document.samples.data() + offset;
    if (isWideDocument()) {
        return loadI16(frame + 2 * channel);
    }
    // Eight-bit samples are unsigned with silence at 128: byte 0 gives -128 and byte 255 gives
    // 127.
    return frame[channel] - 128;
}

void drawLabel(Canvas& canvas, const char* text, int left, int top, int right, int bottom) {
    // The box is cleared first, so a shorter text leaves no remains of a longer one.
    canvas.fill(left, top, right, bottom, SystemColour::menu);
    canvas.text(left, top, text, black);
}

// One channel's polyline through a sample per column.
struct Trace {
    int centre;
    // A height above centre in pixels, not a canvas coordinate.
    int previousY = 0;
};

// One channel's vertical lines, each from the largest to the smallest sample of its column
// and stretched to meet the previous column's, so that a steep stretch shows no gap.
class PeakTrace {
public:
    PeakTrace(int centre, double scale, Colour pen) : centre_(centre), scale_(scale), pen_(pen) {}

    void column(Canvas& canvas, int x, const ChannelPeaks& peaks) {
        // Canvas y grows downwards, so the largest sample gives the smaller y.
        const int top = centre_ - static_cast<int>(peaks.high * scale_);
        const int bottom = centre_ - static_cast<int>(peaks.low * scale_);
        int from = top;
        int to = bottom;
        if (started_) {
            // After a column at y 50 to 60, one at 70 to 80 is drawn from 60 to 80 and so touches
            // it.
            from = std::min(top, previousBottom_);
            to = std::max(bottom, previousTop_);
        }
        canvas.selectPen(pen_);
        canvas.moveTo(x, from);
        // The + 1 keeps the line from having no length when high and low fall on the same pixel.
        canvas.lineTo(x, to + 1);
        // The column's own ends are kept, not the stretched ones; otherwise one steep stretch
        // would lengthen the lines of the columns after it.
        previousTop_ = top;
        previousBottom_ = bottom;
        started_ = true;
    }

private:
    int centre_;
    double scale_;
    Colour pen_;
    bool started_ = false;
    int previousTop_ = 0;
    int previousBottom_ = 0;
};

// Column i of the waveform area below one pixel per frame covers frames [i / m, (i + 1) / m)
// after the view's start, as a click there finds them.
std::int64_t columnStartFrame(const AudioDocument& document, std::int64_t column) {
    // At magnification 0.375 columns 0 to 3 start at frames 0, 2, 5 and 8. Taking a column's end
    // from the next one's start means that no frame is skipped or counted twice, though the
    // columns differ in width.
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(column) / static_cast<double>(document.magnification)));
}

// One min-max line a column and channel, column c covering frames [startOf(c), startOf(c + 1)),
// as far as the frames in memory go.
template <class ColumnStart>
void drawPeaks(const AudioDocument& document, Canvas& canvas, int columns, double scale,
               int leftCentre, int rightCentre, ColumnStart startOf) {
    const WavHeader& header = currentHeader();
    refreshPeaks(document, header);
    const std::int64_t readable = readableFrames(document);
    PeakTrace leftTrace(leftCentre, scale, red);
    PeakTrace rightTrace(rightCentre, scale, blue);
    for (int c = 0; c < columns; ++c) {
        const std::int64_t first = startOf(c);
        const std::int64_t end = std::min(readable, startOf(c + 1));
        // Both callers come here with more than one frame to a column, so an empty range means
        // that the readable frames have run out, and the rest of the area stays blank.
        if (first >= end) {
            break;
        }
        const FramePeaks peaks = peaksOf(document, header, first, end);
        leftTrace.column(canvas, c + 4, peaks[0]);
        if (isStereoDocument()) {
            rightTrace.column(canvas, c + 4, peaks[1]);
        }
    }
}

void drawPeakColumns(const AudioDocument& document, Canvas& canvas, int columns, double scale,
                     const Trace& left, const Trace& right) {
    const std::int64_t viewFrame = document.viewStart / document.blockAlign;
    drawPeaks(document, canvas, columns, scale, left.centre, right.centre,
              [&](std::int64_t c) { return viewFrame + columnStartFrame(document, c); });
}

// With more frames than columns, column c of the strip covers frames [c F / W', (c + 1) F / W').
void drawOverviewPeaks(const AudioDocument& document, Canvas& canvas, int top, int zero,
                       double scale) {
    const std::int64_t frames = document.frameCount;
    const int columns = waveformColumns();
    // The product is formed in 64 bits before the division, so rounding does not add up: 1000
    // frames over 300 columns start at 0, 3, 6, 10.
    drawPeaks(document, canvas, columns, scale, top + zero, top + zero + 64,
              [&](std::int64_t c) { return c * frames / columns; });
}

// With no more frames than columns, column c shows frame c F / W', one sample as a bar
// from the channel's zero.
void drawOverviewSamples(const AudioDocument& document, Canvas& canvas, int top, int zero,
                         double scale) {
    const int columns = waveformColumns();
    // At most 1, so a frame may fill several columns: 100 frames over 400 columns step by 0.25,
    // and frame 0 shows in columns 0 to 3.
    const double step = static_cast<double>(document.frameCount) / columns;
    // The samples in memory begin at windowStart, so drawing begins at that offset's share of the
    // strip while position counts from 0. drawOverview has already turned back when dataBytes is
    // 0, which the divisions here rely on.
    const auto firstColumn =
        static_cast<int>(std::int64_t{document.windowStart} * columns / document.dataBytes + 4);
    const auto count =
        static_cast<int>(std::int64_t{document.windowLength} * columns / document.dataBytes);
    double position = 0.0;
    for (int x = firstColumn; x < firstColumn + count; ++x) {
        const std::int64_t offset =
            static_cast<std::int64_t>(std::floor(position)) * document.blockAlign;
        if (offset >= document.windowLength) {
            break;
        }
        auto bar = [&](int channel, int base, Colour pen) {
            const int s = sampleAt(document, offset, channel);
            // A sample at zero leaves its column without a bar.
            if (s != 0) {
                canvas.selectPen(pen);
                canvas.moveTo(x, top + base);
                canvas.lineTo(x, top + base - static_cast<int>(s * scale));
            }
        };
        bar(0, zero, red);
        if (isStereoDocument()) {
            bar(1, zero + 64, blue);
        }
        position += step;
    }
}

std::int64_t ceilingDivision(std::int64_t value, std::int64_t divisor) {
    // Rounds up for a value of zero or more and a positive divisor: 7 by 3 gives 9 / 3 = 3, and 6
    // by 3 gives 8 / 3 = 2.
    return (value + divisor - 1) / divisor;
}

// The frames in view, framed in the strip.
void drawViewFrame(const AudioDocument& document, Canvas& canvas, int top, int bottom) {
    const std::int64_t first = document.viewStart / document.blockAlign;
    // The last frame is inclusive, hence the - 1, and is held to the document's end when the view
    // reaches past it.
    const std::int64_t last =
        std::min<std::int64_t>(first + framesInView(document), document.frameCount) - 1;
    const ColumnRange range = overviewColumns(document, first, last);
    if (range.last < range.first) {
        return;
    }
    // The frame's sides lie one pixel outside the columns it encloses: columns 10 to 20 fill x 14
    // to 24, with the sides at 13 and 25.
    const int left = range.first + 4 - 1;
    const int right = range.last + 4 + 1;
    const Colour previous = canvas.selectPen(viewFrameColour);
    canvas.moveTo(left, top);
    canvas.lineTo(right, top);
    canvas.lineTo(right, bottom);
    canvas.lineTo(left, bottom);
    canvas.lineTo(left, top);
    canvas.selectPen(previous);
}

ColumnRange overviewSelection(const AudioDocument& document) {
    if (document.selLength == 0) {
        return {};
    }
    // selEnd already names the last selected frame, so it goes in as the inclusive end without a -
    // 1.
    return overviewColumns(document, document.selStart / document.blockAlign,
                           document.selEnd / document.blockAlign);
}

void invertOverviewColumns(Canvas& canvas, std::int32_t first, std::int32_t last) {
    if (first <= last) {
        const int top = mainWindow().clientSize().height - stripHeight;
        canvas.invert(first + 4, top, last - first + 1, stripHeight);
    }
}

// The play line, in the colour that shows on what lies under it.
void drawCursorLine(Canvas& canvas, std::int64_t column, int top, int bottom, bool onSelection) {
    // Tested while still 64 bits wide: a frame far out of view cannot wrap into a visible column
    // in the casts below.
    if (column < 0 || column >= waveformColumns()) {
        return;
    }
    const Colour previous =
        canvas.selectPen(onSelection ? playCursorOnSelectionColour : playCursorColour);
    canvas.moveTo(static_cast<int>(column) + 4, top);
    canvas.lineTo(static_cast<int>(column) + 4, bottom);
    canvas.selectPen(previous);
}

// The zero lines and each channel's trace.
void drawTraces(const AudioDocument& document, Canvas& canvas, int columns) {
    // The traces select their own pens without putting the old one back, so it is saved here and
    // restored once at the end.
    const Colour previousPen = canvas.selectPen(black);
    const double amplitude = isWideDocument() ? 32768.0 : 128.0;
    const int half = (waveHeight - 4) / 2;
    // With waveHeight 252, half is 124 and a mono trace swings up to 124 pixels about waveTop +
    // 128. In stereo the scale is halved and quarter is 62, which puts the centres at waveTop + 65
    // and waveTop + 189 with a swing of up to 62 each, so the channels do not overlap.
    double scale = half / amplitude;
    const bool stereo = isStereoDocument();
    Trace left{waveTop + 4 + half};
    Trace right{0};
    if (stereo) {
        scale /= 2;
        const int quarter = (waveHeight - 4) / 4;
        left.centre = waveTop + 3 + quarter;
        right.centre = left.centre + half;
    }
    canvas.moveTo(4, left.centre);
    canvas.lineTo(columns + 3, left.centre);
    if (stereo) {
        canvas.moveTo(4, right.centre);
        canvas.lineTo(columns + 3, right.centre);
    }

    // Below one pixel per frame a column covers several frames and a single sample would miss
    // their peaks. From 1 upwards one sample a column is enough.
    if (document.magnification < 1.0f) {
        drawPeakColumns(document, canvas, columns, scale, left, right);
    } else {
        double position = 0.0;
        int previousX = 4;
        for (int i = 0; i < columns; ++i) {
            const int x = i + 4;
            const auto frame = static_cast<std::int64_t>(std::floor(position));
            // Moves the frame from the view's start to its place in memory: frame 5 of 4 bytes,
            // viewStart 1000 and windowStart 600 give 20 - 600 + 1000 = 420.
            const std::int64_t offset = frame * document.blockAlign - document.windowStart +
                                        document.viewStart;
            // The trace ends at the first column whose frame is not in memory or lies past the
            // data.
            if (offset >= document.windowLength || offset >= document.dataBytes || offset < 0) {
                break;
            }
            auto step = [&](Trace& trace, int channel, Colour pen) {
                const int y = static_cast<int>(sampleAt(document, offset, channel) * scale);
                canvas.selectPen(pen);
                // The first column has no predecessor, so it starts at its own height instead of
                // rising from the zero line.
                canvas.moveTo(previousX, trace.centre - (i == 0 ? y : trace.previousY));
                canvas.lineTo(x, trace.centre - y);
                trace.previousY = y;
            };
            step(left, 0, red);
            if (stereo) {
                step(right, 1, blue);
            }
            previousX = x;
            // Position counts frames: at magnification 4 it grows by 0.25, so four columns share a
            // frame and the trace shows level steps.
            position += 1.0 / document.magnification;
        }
    }
    canvas.selectPen(previousPen);
}

}  // namespace

// While not empty, this text takes the place of the document's length after "Size:";
// resetWaveformDrawing empties it.
std::string sizeFieldText;

void paintView(Canvas& canvas) {
    updateTitle();
    showDocumentStatus();
    for (const Label& label : labels) {
        drawLabel(canvas, label.text, label.left, label.top, label.right, label.bottom);
    }
    const std::string size = sizeFieldText.empty()
                                 ? unitLabel(documentTable.currentDocument->dataBytes)
                                 : sizeFieldText;
    // To the window's edge: a take's time and size pass the field's 150 pixels.
    drawLabel(canvas, ("Size:  " + size).c_str(), 490, 4,
              std::max(640, mainWindow().clientSize().width), 28);
    const Colour previous = canvas.selectPen(black);
    canvas.moveTo(0, 29);
    canvas.lineTo(mainWindow().clientSize().width, 29);
    canvas.selectPen(previous);
    drawOverview(*documentTable.currentDocument, canvas);
    drawWaveform(*documentTable.currentDocument, canvas);
    const MeterRect meter = levelMeterRect();
    drawLevelMeter(canvas, meter.left, meter.top, meter.right, meter.bottom);
}

// Draws at once on a canvas taken from the window, leaving out the labels, title, status fields
// and level meter. The canvas is handed back after both areas are done; when none can be had,
// nothing is drawn.
void redrawViewNow() {
    if (Canvas* canvas = mainWindow().acquireCanvas()) {
        drawWaveform(*documentTable.currentDocument, *canvas);
        drawOverview(*documentTable.currentDocument, *canvas);
        mainWindow().releaseCanvas(*canvas);
    }
}

void drawWaveform(const AudioDocument& document, Canvas& canvas) {
    const int width = mainWindow().clientSize().width;
    const int columns = waveformColumns();
    canvas.fill(0, waveTop, width, waveTop + waveHeight, SystemColour::window);
    drawRuler(document, canvas);
    if (document.dataBytes == 0) {
        canvas.text(64, waveTop + 8 + waveHeight / 2, noSampleData, black);
        return;
    }
    // Until its spectrogram is computed, a document shows its waveform.
    if (!document.showsSpectrogram ||
        !drawSpectrogram(document, currentHeader(), canvas, columns, waveTop + 4, waveHeight - 4)) {
        drawTraces(document, canvas, columns);
    }
    // Inside the selection the markers show inverted, as the samples do.
    drawMarkers(document, canvas, waveTop, waveTop + waveHeight);
    // With given false the two zeros are ignored and the columns are worked out afresh and
    // remembered. This has to come before the play line, whose colour is chosen from
    // lastLeftColumn and lastRightColumn.
    drawSelection(document, canvas, 0, 0, false);
    if (playCursorFrame >= 0) {
        const std::int64_t column = waveformColumnOf(document, playCursorFrame);
        // Over the cursor's line the play line covers it in its usual colour.
        drawCursorLine(canvas, column, waveTop, waveTop + waveHeight,
                       document.selLength > 0 && column >= lastLeftColumn && column <= lastRightColumn);
    }
}

void drawOverview(const AudioDocument& document, Canvas& canvas) {
    const ClientSize client = mainWindow().clientSize();
    const int top = client.height - stripHeight;
    canvas.fill(0, top, client.width, client.height, SystemColour::window);
    // The strip has just been cleared, so no column is inverted now; the record must say so even
    // when the function returns early below.
    lastOverviewLeft = 0;
    lastOverviewRight = -1;
    if (document.dataBytes == 0) {
        canvas.text(4, top + 4, noSampleData, black);
        return;
    }
    const double amplitude = isWideDocument() ? 32768.0 : 128.0;
    // In mono the zero line is row 63 of the strip's 128, and 16-bit samples from 32767 down to
    // -32768 reach rows 0 to 127. In stereo the scale is halved and the zero rows are 31 and 95,
    // so the channels keep to rows 0 to 63 and 64 to 127.
    double scale = 64.0 / amplitude;
    int zero = 63;
    if (isStereoDocument()) {
        zero = 31;
        scale /= 2;
    }
    const Colour previousPen = canvas.selectPen(black);
    if (document.frameCount > waveformColumns()) {
        drawOverviewPeaks(document, canvas, top, zero, scale);
    } else {
        drawOverviewSamples(document, canvas, top, zero, scale);
    }
    canvas.selectPen(previousPen);
    drawViewFrame(document, canvas, top, client.height - 1);
    drawOverviewMarkers(document, canvas, top);
    // The frame is drawn first: inside the selection it shows inverted too.
    const ColumnRange selected = overviewSelection(document);
    invertOverviewColumns(canvas, selected.first, selected.last);
    lastOverviewLeft = selected.first;
    lastOverviewRight = selected.last;
    // Drawn after the inversion, which would otherwise change the line's colour.
    if (playCursorFrame >= 0) {
        const std::int32_t column = overviewColumns(document, playCursorFrame, playCursorFrame).first;
        drawCursorLine(canvas, column, top, client.height,
                       column >= lastOverviewLeft && column <= lastOverviewRight);
    }
}

// The strip columns that show frames first to last, both inclusive, matching the way the two
// overview drawing functions share out the frames. No frames, no columns or a reversed range gives
// the default range.
ColumnRange overviewColumns(const AudioDocument& document, std::int64_t first, std::int64_t last) {
    const std::int64_t frames = document.frameCount;
    const std::int64_t columns = waveformColumns();
    if (frames <= 0 || columns <= 0 || last < first) {
        return {};
    }
    // The column whose frames take in frame f.
    auto columnOf = [&](std::int64_t f) { return ceilingDivision((f + 1) * columns, frames) - 1; };
    // When a frame is several columns wide, columnOf gives its last one, so the first needs its
    // own formula: with 100 frames over 400 columns, frame 10 runs from column 40 to 43.
    const std::int64_t from =
        frames > columns ? columnOf(first) : ceilingDivision(first * columns, frames);
    const std::int64_t to = std::min(columnOf(last), columns - 1);
    return {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)};
}

std::int64_t waveformColumnOf(const AudioDocument& document, std::int64_t frame) {
    const std::int64_t fromView = frame - document.viewStart / document.blockAlign;
    // Floor rather than a plain cast, because a frame just before the view at magnification 0.25
    // gives -0.25, which must become -1 and not the visible column 0.
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(fromView) * static_cast<double>(document.magnification)));
}

ColumnRange highlightColumns(const AudioDocument& document) {
    if (document.selLength == 0) {
        // The clamp makes the column fit 32 bits and still keeps a cursor left of the view at -1,
        // where drawSelection skips it.
        const std::int64_t column = std::clamp<std::int64_t>(
            waveformColumnOf(document, document.selStart / document.blockAlign), -1,
            std::numeric_limits<std::int32_t>::max());
        return {static_cast<std::int32_t>(column), static_cast<std::int32_t>(column)};
    }
    return {selectionLeftColumn(document), selectionRightColumn(document)};
}

std::int32_t selectionLeftColumn(const AudioDocument& document) {
    const std::int32_t frames = (document.selStart - document.viewStart) / document.blockAlign;
    return static_cast<std::int32_t>(frames * static_cast<double>(document.magnification));
}

std::int32_t selectionRightColumn(const AudioDocument& document) {
    const std::int32_t frames = (document.selEnd - document.viewStart) / document.blockAlign;
    // The last pixel of the last selected frame: at magnification 4 a frame 2 places into the view
    // starts at column 8 and ends at 3 * 4 - 1 = 11.
    return static_cast<std::int32_t>(
        std::floor((frames + 1.0) * static_cast<double>(document.magnification) - 1.0));
}

void drawSelection(const AudioDocument& document, Canvas& canvas, std::int32_t left,
                   std::int32_t right, bool given) {
    // With given true the passed columns are inverted and the remembered ones stay as they are,
    // although the test below still goes by the remembered ones.
    if (!given) {
        const ColumnRange highlight = highlightColumns(document);
        left = highlight.first;
        right = highlight.last;
        lastLeftColumn = left;
        lastRightColumn = right;
    }
    const int columns = waveformColumns();
    if (lastLeftColumn >= columns || lastRightColumn < 0) {
        return;
    }
    // Cut to the visible part: columns -50 to 10 become 0 to 10, which is 11 pixels from x 4.
    left = std::max(left, 0);
    right = std::min(right, columns - 1);
    canvas.invert(left + 4, waveTop + 4, right - left + 1, waveHeight - 4);
}

void updateOverviewSelection(const AudioDocument& document, Canvas& canvas) {
    const ColumnRange now = overviewSelection(document);
    // Inverting a column twice restores it: only those in exactly one of the two change.
    const std::int32_t from = std::min(now.first, lastOverviewLeft);
    const std::int32_t to = std::max(now.last, lastOverviewRight);
    std::int32_t runStart = -1;
    // If columns 10 to 20 were inverted and 15 to 25 are wanted, the runs 10 to 14 and 21 to 25
    // are inverted. The loop goes one past the end, where changes is false, so that a run reaching
    // the last column is still closed and drawn.
    for (std::int32_t c = from; c <= to + 1; ++c) {
        const bool inNow = c >= now.first && c <= now.last;
        const bool inBefore = c >= lastOverviewLeft && c <= lastOverviewRight;
        const bool changes = c <= to && inNow != inBefore;
        if (changes && runStart < 0) {
            runStart = c;
        } else if (!changes && runStart >= 0) {
            invertOverviewColumns(canvas, runStart, c - 1);
            runStart = -1;
        }
    }
    lastOverviewLeft = now.first;
    lastOverviewRight = now.last;
}

// Puts the drawing state back to its starting values without painting anything.
void resetWaveformDrawing() {
    waveHeight = 252;
    sizeFieldText.clear();
    lastLeftColumn = 0;
    lastRightColumn = 0;
    lastOverviewLeft = 0;
    lastOverviewRight = -1;
    resetPlayCursor();
}

}  // namespace tessarune
