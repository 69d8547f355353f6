// The plot windows over Qt: each a window of its own beside the main window, its plot an
// image drawn through the platform's canvas, its options drop-down lists.
#pragma once

#include <map>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QPointer>

#include "platform/plot_windows.h"
#include "qt/qt_main_window.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tessarune::qt {

// The plot's image, with the pointer's moves reported.
class PlotView final : public QWidget {
public:
    PlotView(QWidget* parent, int window, PlotProcedure procedure);
    QImage& image() { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int window_;
    PlotProcedure procedure_;
    QImage image_;
};

class PlotWindow final : public QDialog {
public:
    PlotWindow(QWidget* owner, int window, const PlotWindowLayout& layout,
               PlotProcedure procedure);

    PlotView& view() { return *view_; }
    ImageTextCanvas& canvas() { return canvas_; }
    QComboBox& optionList(int option) { return *lists_.at(static_cast<std::size_t>(option)); }
    QLabel& readout() { return *readout_; }
    QPushButton& exportButton() { return *export_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int window_;
    PlotProcedure procedure_;
    PlotView* view_;
    std::vector<QComboBox*> lists_;
    QLabel* readout_;
    QPushButton* export_;
    ImageTextCanvas canvas_;
};

class QtPlotWindows final : public PlotWindows {
public:
    explicit QtPlotWindows(QWidget& owner) : owner_(owner) {}

    void show(int window, const PlotWindowLayout& layout, PlotProcedure procedure) override;
    bool isShown(int window) override;
    void setTitle(int window, std::string_view title) override;
    void setChoice(int window, int option, int choice) override;
    void setReadout(int window, std::string_view text) override;
    Canvas* acquireCanvas(int window) override;
    void releaseCanvas(int window, Canvas& canvas) override;

    // Null until first shown.
    PlotWindow* find(int window) const;

private:
    QWidget& owner_;
    std::map<int, QPointer<PlotWindow>> windows_;  // owned by owner_
};

}  // namespace tessarune::qt
