// The main window: the menu bar and a client area whose pixels live in an image that the
// program draws on; child controls sit on top of it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <QAction>
#include <QImage>
#include <QMainWindow>

#include "platform/main_window.h"
#include "platform/pixel_canvas.h"
#include "ui/menu_table.h"
#include "qt/widget_controls.h"

// Joins the program's MainWindow interface to a QMainWindow. ClientArea owns the image and
// receives mouse, wheel and drop events; ImageTextCanvas draws on that image through a borrowed
// pointer, and QtMainWindow brings the two together for each drawing. A drawing starts with
// acquireCanvas and ends with releaseCanvas, and the canvas must not be used across a resize,
// which replaces the image.
class QLabel;
class QMenu;

namespace tessarune::qt {

// Draws text with the window's font on the client area's image.
class ImageTextCanvas final : public PixelCanvas {
public:
    ImageTextCanvas();
    void attach(QImage& image);
    void text(int x, int y, std::string_view text, Colour colour) override;

private:
    // Borrowed from the client area and null until attach(); text() uses it unchecked.
    QImage* image_ = nullptr;
};

// Keeps its image at the widget's size, so a mouse position is also a pixel position in the image.
class ClientArea final : public QWidget {
public:
    explicit ClientArea(QWidget* parent);
    QImage& image() { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static constexpr int notch = 120;
    QImage image_;
    // Wheel turning not yet passed on. Between events it stays within -119 to 119, and its sign is
    // the direction.
    int wheelTurn_ = 0;
};

class QtMainWindow final : public QMainWindow, public MainWindow {
public:
    QtMainWindow();
    ~QtMainWindow() override;

    WidgetControls& childControls() { return *controls_; }
    ClientArea& clientArea() { return *client_; }
    // True once the window agreed to close and released the documents.
    bool closed() const { return closed_; }

    bool createControl(const ControlTemplate& control) override;
    void show() override;
    void setEnabled(bool enabled) override;
    void takeFocus() override;
    void setTitle(std::string_view title) override;
    void setStatusText(StatusField field, std::string_view text) override;
    void appendWindowMenuItem(CommandWord command, std::string_view label) override;
    void deleteWindowMenuItem(int position) override;
    void redrawMenuBar() override;
    void showRecentFiles(std::span<const RecentFileItem> items) override;
    void setMenuItemEnabled(CommandWord command, bool enabled) override;
    ClientSize clientSize() override;
    // Returns the window's one canvas, so the caller does not own it and a second call gives the
    // same object.
    Canvas* acquireCanvas() override;
    void releaseCanvas(Canvas& canvas) override;
    void postClose() override;
    void popUpMenu(int x, int y, std::span<const PopupItem> items) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    bool restoreKeptPlace();
    void placeOnScreen();
    void keepPlace();
    void addItems(QMenu& menu, std::span<const MenuItem> items);
    void scrolled(int action);

    void buildStatusBar();

    // Owned by Qt as the central widget, hence a plain pointer.
    ClientArea* client_;
    // Indexed by StatusField; the labels belong to the status bar.
    std::array<QLabel*, statusFieldCount> statusFields_{};
    std::unique_ptr<WidgetControls> controls_;
    // Null until buildMenus() reaches the matching table entries.
    QMenu* windowMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* recentEnd_ = nullptr;
    // The entries of the latest showRecentFiles call, which the next call deletes.
    std::vector<QAction*> recentActions_;
    // The menu bar's command items, to grey them.
    std::map<CommandWord, QAction*> commandActions_;
    ImageTextCanvas canvas_;
    // Set once in closeEvent and not reset.
    bool closed_ = false;
};

}  // namespace tessarune::qt
