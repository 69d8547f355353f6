// The windows of the Help menu: the manual and the command index, each a window of its own
// that stays open beside the main window.
#pragma once

namespace tessarune {

class HelpWindows {
public:
    virtual ~HelpWindows() = default;
    // Shows the manual, or brings it to the front when it is already open.
    virtual void showManual() = 0;
    // Shows the index of every command; the command chosen there is posted as its menu item
    // would give it.
    virtual void showCommandIndex() = 0;
};

void installHelpWindows(HelpWindows* windows);
HelpWindows& helpWindows();

}  // namespace tessarune
