// Showing and hiding the program's dialogs. A shown dialog keeps the main window disabled, so
// each behaves as a modal one although all of them live for the whole run.
#pragma once

#include "platform/control_template.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace dialog {
inline constexpr DialogId first = 401;
inline constexpr int count = 28;
inline constexpr DialogId volumeBaseline = 401;
inline constexpr DialogId changeFrequency = 402;
inline constexpr DialogId copySpecial = 403;
inline constexpr DialogId echo = 404;
inline constexpr DialogId waveformEditor = 406;
inline constexpr DialogId fade = 407;
inline constexpr DialogId filter = 408;
inline constexpr DialogId convertFormat = 409;
inline constexpr DialogId mixOptions = 411;
inline constexpr DialogId mixWaveform = 412;
inline constexpr DialogId modulate = 413;
inline constexpr DialogId newWaveFile = 414;
inline constexpr DialogId noiseRemoval = 415;
inline constexpr DialogId recordOptions = 417;
inline constexpr DialogId vibrate = 418;
inline constexpr DialogId insertSilence = 420;
inline constexpr DialogId subtractWaveform = 421;
inline constexpr DialogId displayUnits = 422;
inline constexpr DialogId volume = 423;
inline constexpr DialogId waveformProperties = 424;
inline constexpr DialogId batchAssemble = 425;
inline constexpr DialogId about = 426;
inline constexpr DialogId markers = 427;
inline constexpr DialogId newWaveform = 428;
}  // namespace dialog

// Button ids every dialog shares.
inline constexpr ControlId okButton = 1;
inline constexpr ControlId cancelButton = 2;
// The effect dialogs' Preview button.
inline constexpr ControlId previewButton = 1090;

// Disables the main window, then shows the dialog, which loads its controls.
void showDialog(DialogId id);
// Enables the main window, hides the dialog and gives the keyboard focus back to the window.
void hideDialog(DialogId id);

// What one dialog does at each step of the message pattern every dialog follows: its
// controls are loaded when shown, OK does the work and closes, Cancel closes, closing hides
// (and, for most dialogs, refreshes the main window).
struct DialogBehaviour {
    DialogId id;
    void (*load)() = nullptr;
    void (*accept)() = nullptr;
    // Asked on OK before accept, and on Preview before preview; false keeps the dialog open as
    // it is, the user told why.
    bool (*canAccept)() = nullptr;
    // Any control other than OK and Cancel, with its command word.
    void (*control)(CommandWord command) = nullptr;
    void (*slider)(ControlId slider, SliderAction action) = nullptr;
    bool refreshWhenClosed = true;
    // Runs when the dialog closes, before it is hidden.
    void (*closing)() = nullptr;
    // The Preview button: plays what OK would make of the start of the selection; null when
    // the dialog has none.
    void (*preview)() = nullptr;
    // Ends what preview started: on OK before accept, on Cancel and when the dialog closes.
    void (*stopPreview)() = nullptr;
};

void handleDialogMessage(const DialogBehaviour& behaviour, const DialogMessage& message);

}  // namespace tessarune
