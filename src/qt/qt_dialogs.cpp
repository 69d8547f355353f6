/*
 * Turns dialog templates into Qt dialogs, scaling their units to the font in use. A dialog decides
 * nothing itself: commands, slider moves, Escape and the close box all become DialogMessage values
 * for its procedure. QtDialogs finds the dialogs by id, shows and hides them, and quietly ignores
 * an id that was never created, except in controlsOf.
 */
#include "qt/qt_dialogs.h"

#include <QCloseEvent>
#include <QFontMetrics>

#include "qt/qt_progress.h"
#include "qt/qt_text.h"

namespace tessarune::qt {

namespace {

// A dialog unit is a quarter of the font's average character width across and an eighth of
// its height down.
struct DialogUnits {
    // Pixels per dialog unit, kept as fractions so that rounding waits until a whole size is
    // known.
    double x;
    double y;
};

DialogUnits dialogUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // If the 52 letters take 364 pixels, the average is 7 and a unit is 1.75 wide; a height of 16
    // makes it 2 high.
    const double averageWidth =
        static_cast<double>(metrics.horizontalAdvance(alphabet)) / alphabet.size();
    return {averageWidth / 4.0, metrics.height() / 8.0};
}

}  // namespace

TemplateDialog::TemplateDialog(QWidget* owner, const DialogTemplate& layout,
                               DialogProcedure procedure)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      procedure_(procedure) {
    setWindowTitle(fromUtf8(layout.caption));
    setWindowModality(Qt::ApplicationModal);
    const DialogUnits units = dialogUnitsOf(font());
    controls_ = std::make_unique<WidgetControls>(
        *this,
        [this](CommandWord command) { deliver({DialogMessage::Kind::command, command}); },
        units.x, units.y);
    // Set before the controls are created. The 0 fills the command field, which a slider message
    // does not use.
    controls_->onSlider([this](ControlId id, SliderAction action) {
        deliver({DialogMessage::Kind::slider, 0, id, action});
    });
    for (const ControlTemplate& control : layout.controls) {
        controls_->create(control);
    }
    // Adding 0.5 rounds to the nearest pixel where the cast alone would cut off: 201 units of 1.75
    // are 351.75, hence 352.
    setFixedSize(static_cast<int>(layout.width * units.x + 0.5),
                 static_cast<int>(layout.height * units.y + 0.5));
}

// QDialog calls this for Escape. The base version is not called, so the dialog stays open unless
// the procedure hides it; the procedure sees a click on control 2.
void TemplateDialog::reject() {
    deliver({DialogMessage::Kind::command, commandWord(2, notification::clicked)});
}

// The close box asks the procedure, which hides the dialog; it is never destroyed.
void TemplateDialog::closeEvent(QCloseEvent* event) {
    // An accepted event would hide the window whatever the procedure decides.
    event->ignore();
    deliver({DialogMessage::Kind::close});
}

bool QtDialogs::create(const DialogTemplate& layout, DialogProcedure procedure) {
    // Built hidden, with its controls in place, and owned by owner_ as its Qt parent.
    dialogs_[layout.id] = new TemplateDialog(&owner_, layout, procedure);
    return true;
}

TemplateDialog* QtDialogs::find(DialogId id) const {
    const auto found = dialogs_.find(id);
    return found != dialogs_.end() ? found->second : nullptr;
}

void QtDialogs::show(DialogId id) {
    if (TemplateDialog* dialog = find(id)) {
        // Delivered before the window appears, so the procedure can set up the controls unseen. It
        // is sent again if the dialog is already visible.
        dialog->deliver({DialogMessage::Kind::shown});
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

void QtDialogs::hide(DialogId id) {
    if (TemplateDialog* dialog = find(id)) {
        dialog->hide();
    }
}

bool QtDialogs::isShown(DialogId id) {
    const TemplateDialog* dialog = find(id);
    return dialog != nullptr && dialog->isVisible();
}

void QtDialogs::postClose(DialogId id) {
    if (TemplateDialog* dialog = find(id)) {
        // Queued, so the caller finishes before the procedure runs. With the dialog as context, Qt
        // drops the queued call if the dialog is destroyed first.
        QMetaObject::invokeMethod(
            dialog,
            [dialog] {
                afterShownWork([dialog] { dialog->deliver({DialogMessage::Kind::close}); });
            },
            Qt::QueuedConnection);
    }
}

// The id must belong to a created dialog, as the result of find is used without a null test.
Controls& QtDialogs::controlsOf(DialogId id) { return find(id)->childControls(); }

}  // namespace tessarune::qt
