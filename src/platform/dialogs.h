// Dialogs created hidden from their templates at start-up, shown and hidden by commands for
// the rest of the run. Each has a procedure that receives its messages.
#pragma once

#include "platform/commands.h"
#include "platform/control_template.h"
#include "platform/controls.h"

namespace tessarune {

struct DialogMessage {
    enum class Kind {
        shown,    // the dialog was shown by the program: load the controls
        command,  // a control's command word: OK (1), Cancel (2, also Esc), a click
        close,    // the close box, or a close the dialog posted to itself
        slider,   // a slider was moved: `control` and `action` say which and how
    };
    Kind kind;
    CommandWord command = 0;
    ControlId control = 0;
    SliderAction action = SliderAction::endTrack;
};

using DialogProcedure = void (*)(const DialogMessage& message);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    [[nodiscard]] virtual bool create(const DialogTemplate& dialog, DialogProcedure procedure) = 0;
    // The procedure receives `shown` before this returns.
    virtual void show(DialogId id) = 0;
    virtual void hide(DialogId id) = 0;
    virtual bool isShown(DialogId id) = 0;
    // Queues a close message to the dialog, delivered after the message being handled.
    virtual void postClose(DialogId id) = 0;
    // The dialog's own controls; ids repeat between dialogs.
    virtual Controls& controlsOf(DialogId id) = 0;
};

void installDialogs(Dialogs* dialogs);
Dialogs& dialogs();

}  // namespace tessarune
