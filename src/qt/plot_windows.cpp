/*
 * Keeps one dialog per window number, each with option lists, a fixed-size image and a line of
 * text. User actions travel out as PlotMessage values to the procedure given at creation. Drawing
 * travels in through a canvas on the image: acquireCanvas hands it out, and releaseCanvas makes
 * the result visible. Windows are built by the first show and only hidden when closed, so their
 * state survives.
 */
#include "qt/plot_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/qt_text.h"

namespace tessarune::qt {

namespace {

}  // namespace

PlotView::PlotView(QWidget* parent, int window, PlotProcedure procedure)
    : QWidget(parent),
      window_(window),
      procedure_(procedure),
      image_(plotCanvasWidth, plotCanvasHeight, QImage::Format_RGB32) {
    // A new QImage has undefined pixels, so it is filled before the first paint can show them.
    image_.fill(QApplication::palette().color(QPalette::Base));
    setFixedSize(plotCanvasWidth, plotCanvasHeight);
    // Without tracking, Qt reports moves only while a mouse button is held.
    setMouseTracking(true);
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
    // The image is painted at 0, 0 unscaled, so a position in the view is also a pixel of the
    // image. During a drag, x and y can be negative or beyond its edges.
    const QPoint at = event->position().toPoint();
    procedure_(window_, {.kind = PlotMessage::Kind::pointerMoved, .x = at.x(), .y = at.y()});
}

void PlotView::leaveEvent(QEvent*) { procedure_(window_, {PlotMessage::Kind::pointerLeft}); }

PlotWindow::PlotWindow(QWidget* owner, int window, const PlotWindowLayout& layout,
                       PlotProcedure procedure)
    : QDialog(owner),
      window_(window),
      procedure_(procedure),
      view_(new PlotView(this, window, procedure)),
      readout_(new QLabel(this)),
      export_(new QPushButton("Export...", this)) {
    setWindowTitle(fromUtf8(layout.title));
    auto* options = new QHBoxLayout;
    for (std::size_t i = 0; i < layout.options.size(); ++i) {
        const PlotOption& option = layout.options[i];
        auto* list = new QComboBox(this);
        for (std::string_view choice : option.choices) {
            list->addItem(fromUtf8(choice));
        }
        auto* label = new QLabel(fromUtf8(option.label) + ":", this);
        label->setBuddy(list);
        options->addWidget(label);
        options->addWidget(list);
        // activated: the user's choices only, not the program's.
        connect(list, &QComboBox::activated, this, [this, i](int choice) {
            // The list's index is captured by value, as the loop variable is gone by then. The
            // third choice of the second list arrives as optionChosen, 1, 2.
            procedure_(window_, {PlotMessage::Kind::optionChosen, static_cast<int>(i), choice});
        });
        // Kept in the order of layout.options, so optionList takes the same index that the
        // messages carry.
        lists_.push_back(list);
    }
    options->addStretch();
    options->addWidget(export_);
    connect(export_, &QPushButton::clicked, this,
            [this] { procedure_(window_, {PlotMessage::Kind::exportPressed}); });
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* column = new QVBoxLayout(this);
    column->addLayout(options);
    column->addWidget(view_);
    column->addWidget(readout_);
    // The window follows the layout's size and the user cannot resize it; a longer readout can
    // widen it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    canvas_.attach(view_->image());
}

void PlotWindow::closeEvent(QCloseEvent* event) {
    // The base class hides the dialog first, so isShown already answers false when the procedure
    // hears of the closing.
    QDialog::closeEvent(event);
    procedure_(window_, {PlotMessage::Kind::closed});
}

void QtPlotWindows::show(int window, const PlotWindowLayout& layout, PlotProcedure procedure) {
    PlotWindow* shown = find(window);
    // The layout and procedure count only when the window is built; for an existing one they are
    // ignored and it just comes to the front.
    if (shown == nullptr) {
        shown = new PlotWindow(&owner_, window, layout, procedure);
        windows_[window] = shown;
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

bool QtPlotWindows::isShown(int window) {
    const PlotWindow* shown = find(window);
    return shown != nullptr && shown->isVisible();
}

void QtPlotWindows::setTitle(int window, std::string_view title) {
    if (PlotWindow* shown = find(window)) {
        shown->setWindowTitle(fromUtf8(title));
    }
}

void QtPlotWindows::setChoice(int window, int option, int choice) {
    if (PlotWindow* shown = find(window)) {
        // setCurrentIndex does not emit activated, so the procedure gets no message for a choice
        // set here. An option outside the lists throws std::out_of_range.
        shown->optionList(option).setCurrentIndex(choice);
    }
}

void QtPlotWindows::setReadout(int window, std::string_view text) {
    if (PlotWindow* shown = find(window)) {
        shown->readout().setText(fromUtf8(text));
    }
}

// Null for a window that was never shown; a hidden one can still be drawn on, and shows the result
// when it reappears.
Canvas* QtPlotWindows::acquireCanvas(int window) {
    PlotWindow* shown = find(window);
    if (shown == nullptr) {
        return nullptr;
    }
    shown->canvas().attach(shown->view().image());
    return &shown->canvas();
}

void QtPlotWindows::releaseCanvas(int window, Canvas&) {
    if (PlotWindow* shown = find(window)) {
        // update() only queues a repaint, so several releases in a row can end in a single one.
        shown->view().update();
    }
}

PlotWindow* QtPlotWindows::find(int window) const {
    const auto found = windows_.find(window);
    // The pointer is also null once the window has been deleted, and show then builds a new one.
    return found == windows_.end() ? nullptr : found->second.data();
}

}  // namespace tessarune::qt
