/*
 * Keeps the help windows in one file-local slot, which installHelpWindows() sets and helpWindows()
 * reads for its callers.
 */
#include "platform/help_windows.h"

#include "platform/service_slot.h"

namespace tessarune {

namespace {
ServiceSlot<HelpWindows> installedHelpWindows{"help windows"};
}  // namespace

void installHelpWindows(HelpWindows* windows) { installedHelpWindows.install(windows); }
HelpWindows& helpWindows() { return installedHelpWindows.get(); }

}  // namespace tessarune
