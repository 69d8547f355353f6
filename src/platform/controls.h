// The main window's child controls, reached by their ids: edit boxes, drop-down lists, the
// scrollbar. A control that the user or the program changes tells the main window with a
// command word carrying its id and a notification code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/commands.h"

namespace tessarune {

using ControlId = int;

namespace notification {
inline constexpr std::uint16_t clicked = 0;           // a button was pressed
inline constexpr std::uint16_t selectionChanged = 1;  // the user chose another list entry
inline constexpr std::uint16_t editChanged = 0x0300;  // an edit box's text was set or typed
inline constexpr std::uint16_t gotFocus = 0x0100;     // the user moved the focus into an edit box
inline constexpr std::uint16_t lostFocus = 0x0200;    // an edit box lost the keyboard focus
inline constexpr std::uint16_t enterPressed = 0x0400; // Enter was pressed in an edit box
}  // namespace notification

// What the user did to a slider. Keys and clicks first move the slider by its own step (one
// position for an arrow, a fifth of the range for a page); the owner then sees the action
// and may set another position.
enum class SliderAction {
    lineUp,     // left arrow or up arrow
    lineDown,   // right arrow or down arrow
    pageUp,     // Page Up, or a click left of the thumb
    pageDown,   // Page Down, or a click right of the thumb
    top,        // Home
    bottom,     // End
    thumbTrack, // the thumb is being dragged
    thumbPosition,  // the thumb was let go
    endTrack,   // a key or click is over
};

constexpr CommandWord commandWord(std::uint16_t id, std::uint16_t code) {
    return CommandWord{id} | (CommandWord{code} << 16);
}
constexpr std::uint16_t commandIdOf(CommandWord word) {
    return static_cast<std::uint16_t>(word & 0xFFFF);
}
constexpr std::uint16_t notificationOf(CommandWord word) {
    return static_cast<std::uint16_t>(word >> 16);
}

// A scrollbar's range, page and thumb position, in the caller's units.
struct ScrollSettings {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::uint32_t page = 0;
    std::int32_t position = 0;

    bool operator==(const ScrollSettings&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rect&) const = default;
};

class Controls {
public:
    virtual ~Controls() = default;

    virtual std::string text(ControlId id) = 0;
    // Sets an edit box's text. The box then sends its editChanged notification before this
    // returns, also when the text did not change: the program's writes count as edits.
    virtual void setText(ControlId id, std::string_view text) = 0;
    virtual bool hasFocus(ControlId id) = 0;
    virtual void setFocus(ControlId id) = 0;
    virtual void setEnabled(ControlId id, bool enabled) = 0;
    virtual Rect geometry(ControlId id) = 0;
    virtual void setGeometry(ControlId id, const Rect& place) = 0;

    // Radio buttons and check boxes. Checking from the program sends no notification.
    virtual bool isChecked(ControlId id) = 0;
    virtual void setChecked(ControlId id, bool checked) = 0;

    // Drop-down lists and list boxes. Selecting from the program sends no notification; -1
    // means none.
    virtual void addItem(ControlId id, std::string_view text) = 0;
    // Inserts before entry index (at the end when index is the count).
    virtual void insertItem(ControlId id, int index, std::string_view text) = 0;
    virtual void removeItem(ControlId id, int index) = 0;
    virtual void clearItems(ControlId id) = 0;
    virtual void selectItem(ControlId id, int index) = 0;
    virtual int currentItem(ControlId id) = 0;
    // The first entry after startAfter that begins with prefix, ignoring case, searching on
    // from the top after the last entry; -1 when none does.
    virtual int findItemPrefix(ControlId id, int startAfter, std::string_view prefix) = 0;

    // Sliders; setting from the program sends no notification.
    virtual void setSliderRange(ControlId id, int minimum, int maximum) = 0;
    virtual void setSliderTicks(ControlId id, int frequency) = 0;
    virtual void setSliderPosition(ControlId id, int position) = 0;
    virtual int sliderPosition(ControlId id) = 0;

    virtual void setScrollSettings(ControlId id, const ScrollSettings& settings) = 0;
    // Only the thumb moves.
    virtual void setScrollPosition(ControlId id, std::int32_t position) = 0;
    virtual ScrollSettings scrollSettings(ControlId id) = 0;

    // A drawing area's canvas, as large as its geometry, until released; what is drawn stays
    // shown until drawn over. Null where there is no such area.
    virtual Canvas* acquireCanvas(ControlId /*id*/) { return nullptr; }
    virtual void releaseCanvas(ControlId /*id*/) {}
};

void installControls(Controls* controls);
Controls& controls();

}  // namespace tessarune
