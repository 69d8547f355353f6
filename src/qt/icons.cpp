#include "qt/icons.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <array>
#include <cstddef>
#include <span>

namespace tessarune::qt {

namespace {

// Every icon is drawn on a 48-unit square and scaled to each size; the program icon's SVG
// uses the same square, so both pictures share their coordinates.
constexpr qreal designSize = 48.0;
constexpr std::array<int, 4> iconSizes{16, 24, 32, 48};

// Strokes thinner than this vanish into grey at 16 pixels.
constexpr qreal strokeWidth = 5;
constexpr qreal outlineWidth = 2.5;

constexpr QColor playGreen{46, 160, 67};
constexpr QColor playGreenEdge{26, 105, 42};
constexpr QColor transportSlate{84, 116, 168};
constexpr QColor transportSlateEdge{36, 54, 88};
constexpr QColor recordRed{222, 50, 38};
constexpr QColor recordRedEdge{150, 26, 18};
constexpr QColor traceTeal{24, 150, 160};
constexpr QColor badgeBlue{40, 110, 215};
constexpr QColor mixOrange{240, 140, 30};
constexpr QColor mixBlue{50, 140, 230};
constexpr QColor mixPurple{150, 80, 200};
constexpr QColor tileTop{32, 150, 150};
constexpr QColor tileBottom{28, 64, 110};
constexpr QColor tileEdge{18, 42, 74};

QPen roundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled shape with a darker rim, so light and dark toolbars both show its edge.
void fillWithEdge(QPainter& painter, const QPainterPath& shape, const QColor& fill,
                  const QColor& edge) {
    painter.setPen(roundPen(edge, outlineWidth));
    painter.setBrush(fill);
    painter.drawPath(shape);
}

// A wave through the centre line at the given x positions, one half-period between
// neighbours, alternating up and down; amplitudes.size() == crossings.size() - 1.
QPainterPath wavePath(qreal centreY, std::span<const qreal> crossings,
                      std::span<const qreal> amplitudes) {
    // A cubic whose control points sit 4/3 of the amplitude away peaks at the amplitude.
    constexpr qreal controlReach = 4.0 / 3.0;
    QPainterPath path(QPointF(crossings[0], centreY));
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        const qreal from = crossings[i];
        const qreal to = crossings[i + 1];
        const qreal quarter = (to - from) / 4.0;
        const qreal sign = i % 2 == 0 ? -1.0 : 1.0;
        const qreal controlY = centreY + sign * amplitudes[i] * controlReach;
        path.cubicTo(from + quarter, controlY, to - quarter, controlY, to, centreY);
    }
    return path;
}

// resources/tessarune.svg is this same drawing for the desktop; change the two together.
void drawProgram(QPainter& painter) {
    const QRectF tile(3, 3, 42, 42);
    constexpr qreal tileCorner = 10;
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, tileTop);
    shade.setColorAt(1, tileBottom);
    painter.setPen(roundPen(tileEdge, 2));
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, tileCorner, tileCorner);

    constexpr std::array<qreal, 5> crossings{8, 16, 24, 32, 40};
    constexpr std::array<qreal, 4> amplitudes{7.5, 13.5, 13.5, 7.5};
    painter.setPen(roundPen(Qt::white, strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wavePath(24, crossings, amplitudes));
}

void drawPlay(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(13, 8);
    triangle.lineTo(39, 24);
    triangle.lineTo(13, 40);
    triangle.closeSubpath();
    fillWithEdge(painter, triangle, playGreen, playGreenEdge);
}

void drawPause(QPainter& painter) {
    constexpr qreal corner = 2;
    QPainterPath bars;
    bars.addRoundedRect(QRectF(10, 9, 10, 30), corner, corner);
    bars.addRoundedRect(QRectF(28, 9, 10, 30), corner, corner);
    fillWithEdge(painter, bars, transportSlate, transportSlateEdge);
}

void drawStop(QPainter& painter) {
    constexpr qreal corner = 3;
    QPainterPath square;
    square.addRoundedRect(QRectF(10, 10, 28, 28), corner, corner);
    fillWithEdge(painter, square, transportSlate, transportSlateEdge);
}

void drawRecord(QPainter& painter) {
    QPainterPath disc;
    disc.addEllipse(QPointF(24, 24), 15, 15);
    fillWithEdge(painter, disc, recordRed, recordRedEdge);
}

void drawWaveformProperties(QPainter& painter) {
    constexpr std::array<qreal, 5> crossings{4, 12, 20, 28, 36};
    constexpr std::array<qreal, 4> amplitudes{8, 12, 10, 6};
    painter.setPen(roundPen(traceTeal, strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wavePath(17, crossings, amplitudes));

    // The badge's white ring keeps it apart from the trace it overlaps.
    const QPointF badgeCentre(34, 34);
    constexpr qreal badgeRadius = 13;
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(badgeBlue);
    painter.drawEllipse(badgeCentre, badgeRadius, badgeRadius);

    // The letter i: a dot over a stem, with a gap that still shows at 16 pixels.
    constexpr qreal dotRadius = 3;
    constexpr qreal stemWidth = 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(badgeCentre + QPointF(0, -8), dotRadius, dotRadius);
    painter.drawRoundedRect(
        QRectF(badgeCentre.x() - stemWidth / 2, badgeCentre.y() - 2.5, stemWidth, 11), 1, 1);
}

void drawMixOptions(QPainter& painter) {
    const QPointF join(24, 24);
    QPainterPath upper(QPointF(4, 10));
    upper.cubicTo(12, 10, 16, 24, join.x(), join.y());
    QPainterPath lower(QPointF(4, 38));
    lower.cubicTo(12, 38, 16, 24, join.x(), join.y());

    constexpr std::array<qreal, 3> crossings{24, 34, 44};
    constexpr std::array<qreal, 2> amplitudes{9, 9};
    const QPainterPath merged = wavePath(join.y(), crossings, amplitudes);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(mixOrange, strokeWidth));
    painter.drawPath(upper);
    painter.setPen(roundPen(mixBlue, strokeWidth));
    painter.drawPath(lower);
    painter.setPen(roundPen(mixPurple, strokeWidth));
    painter.drawPath(merged);
}

using DrawIcon = void (*)(QPainter&);

QIcon iconFrom(DrawIcon draw) {
    QIcon icon;
    for (const int size : iconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / designSize, size / designSize);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon iconForResource(int resource) {
    switch (resource) {
        case programIcon:
            return iconFrom(drawProgram);
        case playIcon:
            return iconFrom(drawPlay);
        case pauseIcon:
            return iconFrom(drawPause);
        case stopIcon:
            return iconFrom(drawStop);
        case recordIcon:
            return iconFrom(drawRecord);
        case waveformPropertiesIcon:
            return iconFrom(drawWaveformProperties);
        case mixOptionsIcon:
            return iconFrom(drawMixOptions);
        default:
            return QIcon();
    }
}

}  // namespace tessarune::qt
