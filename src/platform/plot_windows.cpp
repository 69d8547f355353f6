/*
 * Keeps the installed plot windows twice: in a slot that hands out a reference, and as a plain
 * pointer that may be null.
 */
#include "platform/plot_windows.h"

#include "platform/service_slot.h"

namespace tessarune {

namespace {
ServiceSlot<PlotWindows> plotWindowsSlot{"plot windows"};
PlotWindows* installed = nullptr;
}  // namespace

void installPlotWindows(PlotWindows* windows) {
    plotWindowsSlot.install(windows);
    installed = windows;
}
PlotWindows& plotWindows() { return plotWindowsSlot.get(); }
PlotWindows* installedPlotWindows() { return installed; }

}  // namespace tessarune
