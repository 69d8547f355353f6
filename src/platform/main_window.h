// The main window as the program's logic sees it: its title, its status bar, its Window menu,
// the size of its client area, and the request to close it.
#pragma once

#include <span>
#include <string_view>

#include "platform/canvas.h"
#include "platform/commands.h"
#include "platform/control_template.h"

namespace tessarune {

struct ClientSize {
    int width = 0;
    int height = 0;
};

// An item of a context menu.
struct PopupItem {
    CommandWord command;
    std::string_view text;
};

// An entry of the File menu's recent files: its text, with "&" before the letter of its key
// and "&&" for an ampersand, and whether it can be chosen.
struct RecentFileItem {
    CommandWord command;
    std::string_view label;
    bool available;
};
// The fields of the status bar at the window's foot, left to right.
enum class StatusField { format, length, selection, pointer };
inline constexpr int statusFieldCount = 4;

class MainWindow {
public:
    virtual ~MainWindow() = default;

    // A child control of the client area, placed in client pixels; false when it could not be
    // made. Reached afterwards through controls().
    [[nodiscard]] virtual bool createControl(const ControlTemplate& control) = 0;
    // Shows the window with its client area centred on the screen.
    virtual void show() = 0;
    // A disabled window takes no mouse, key or menu input.
    virtual void setEnabled(bool enabled) = 0;
    virtual void takeFocus() = 0;

    virtual void setTitle(std::string_view title) = 0;
    virtual void setStatusText(StatusField field, std::string_view text) = 0;
    // The Window menu: items are plain texts that send their command when chosen.
    virtual void appendWindowMenuItem(CommandWord command, std::string_view label) = 0;
    virtual void deleteWindowMenuItem(int position) = 0;
    virtual void redrawMenuBar() = 0;
    // The File menu's recent files, in place of those shown before; an unavailable one is
    // greyed.
    virtual void showRecentFiles(std::span<const RecentFileItem> items) = 0;
    // A greyed item of the menu bar cannot be chosen.
    virtual void setMenuItemEnabled(CommandWord command, bool enabled) = 0;
    virtual ClientSize clientSize() = 0;
    // A canvas over the client area, or null when none can be had; release it when done, which
    // shows what was drawn.
    virtual Canvas* acquireCanvas() = 0;
    virtual void releaseCanvas(Canvas& canvas) = 0;
    // Queues a close request, handled as the close box is once the current command returns.
    virtual void postClose() = 0;
    // A context menu at client point (x, y); the item chosen sends its command, as the menu
    // bar's do. Returns once the menu has closed.
    virtual void popUpMenu(int x, int y, std::span<const PopupItem> items) = 0;
};

void installMainWindow(MainWindow* window);
MainWindow& mainWindow();

}  // namespace tessarune
