// Turns the accelerator keys of the main window into commands before any widget sees them,
// except while an edit field has the keyboard focus (the keys then type into it, but for
// Escape in a position box) or a dialog or message is shown.
#pragma once

#include <QObject>

namespace tessarune::qt {

class AcceleratorFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

bool focusIsInEditField();

}  // namespace tessarune::qt
