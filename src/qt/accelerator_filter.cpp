#include "qt/accelerator_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>

#include "platform/commands.h"
#include "ui/accelerators.h"

namespace tessarune::qt {

namespace {

std::optional<int> keyOfEvent(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return 'A' + (qtKey - Qt::Key_A);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return '0' + (qtKey - Qt::Key_0);
    }
    switch (qtKey) {
        case Qt::Key_Equal:
            return '=';
        case Qt::Key_Minus:
            return '-';
        case Qt::Key_Space:
            return keyOf(Key::space);
        case Qt::Key_Delete:
            return keyOf(Key::del);
        case Qt::Key_Pause:
            return keyOf(Key::pause);
        case Qt::Key_F1:
            return keyOf(Key::f1);
        case Qt::Key_Home:
            return keyOf(Key::home);
        case Qt::Key_End:
            return keyOf(Key::end);
        case Qt::Key_Left:
            return keyOf(Key::left);
        case Qt::Key_Right:
            return keyOf(Key::right);
        case Qt::Key_PageUp:
            return keyOf(Key::pageUp);
        case Qt::Key_PageDown:
            return keyOf(Key::pageDown);
        case Qt::Key_Escape:
            return keyOf(Key::escape);
        default:
            return std::nullopt;
    }
}

std::optional<KeyStroke> strokeOf(const QKeyEvent& event) {
    const std::optional<int> key = keyOfEvent(event.key());
    if (!key) {
        return std::nullopt;
    }
    const Qt::KeyboardModifiers held = event.modifiers();
    return KeyStroke{*key, held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier),
                     held.testFlag(Qt::AltModifier)};
}

// An edit field of the main window's toolbar, not one of another window.
bool focusIsInPositionBox() {
    const QWidget* focus = QApplication::focusWidget();
    return focusIsInEditField() && qobject_cast<const QMainWindow*>(focus->window()) != nullptr;
}

// While an edit field has the focus, the keys type into it; only a position box's own keys
// give commands there.
std::optional<CommandWord> commandOfKey(const QKeyEvent& event) {
    const std::optional<KeyStroke> stroke = strokeOf(event);
    if (!stroke) {
        return std::nullopt;
    }
    if (focusIsInPositionBox()) {
        return positionBoxKeyCommand(*stroke);
    }
    if (focusIsInEditField()) {
        return std::nullopt;
    }
    return acceleratorCommand(*stroke);
}

}  // namespace

bool focusIsInEditField() {
    return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
}

bool AcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
    // A key event reaches the filter once for each widget up the chain; act on the first.
    const QWidget* focus = QApplication::focusWidget();
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        (focus != nullptr && watched != focus)) {
        return false;
    }
    // The manual and the command index are windows of their own: keys typed there are theirs.
    if (qobject_cast<const QMainWindow*>(static_cast<QWidget*>(watched)->window()) == nullptr) {
        return false;
    }
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    const std::optional<CommandWord> command = commandOfKey(*static_cast<QKeyEvent*>(event));
    if (!command) {
        return false;
    }
    sendCommand(*command);
    return true;
}

}  // namespace tessarune::qt
