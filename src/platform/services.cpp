/*
 * Keeps the one current instance of each platform service behind a pair of free functions. The
 * front end hands in a pointer through an install function, and the rest of the program reaches
 * the object through the matching accessor. Nothing here owns or deletes a service, so the
 * installer keeps it alive as long as it can be used.
 */
#include "platform/capture_device.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_choosers.h"
#include "platform/main_window.h"
#include "platform/service_slot.h"
#include "platform/settings_store.h"
#include "platform/sound_device.h"
#include "platform/timers.h"

namespace tessarune {

namespace {
// The slot's constructor is constexpr, so these are set up before any dynamic initialisation runs
// and can be installed into from there.
ServiceSlot<Controls> installedControls{"controls"};
ServiceSlot<MainWindow> installedMainWindow{"main window"};
ServiceSlot<Timers> installedTimers{"timers"};
ServiceSlot<FileChoosers> installedFileChoosers{"file choosers"};
ServiceSlot<Dialogs> installedDialogs{"dialogs"};
ServiceSlot<SoundDevice> installedSoundDevice{"sound device"};
ServiceSlot<CaptureDevice> installedCaptureDevice{"capture device"};
// A plain pointer rather than a slot, because null is a valid state here and must not abort.
SettingsStore* installedSettings = nullptr;
}  // namespace

void installControls(Controls* service) { installedControls.install(service); }
Controls& controls() { return installedControls.get(); }

void installMainWindow(MainWindow* service) { installedMainWindow.install(service); }
MainWindow& mainWindow() { return installedMainWindow.get(); }

void installTimers(Timers* service) { installedTimers.install(service); }
Timers& timers() { return installedTimers.get(); }

void installFileChoosers(FileChoosers* service) { installedFileChoosers.install(service); }
FileChoosers& fileChoosers() { return installedFileChoosers.get(); }

void installDialogs(Dialogs* service) { installedDialogs.install(service); }
Dialogs& dialogs() { return installedDialogs.get(); }

void installSoundDevice(SoundDevice* service) { installedSoundDevice.install(service); }
SoundDevice& soundDevice() { return installedSoundDevice.get(); }

void installCaptureDevice(CaptureDevice* service) { installedCaptureDevice.install(service); }
CaptureDevice& captureDevice() { return installedCaptureDevice.get(); }
// Lets a caller ask first, since captureDevice() aborts on an empty slot.
bool hasCaptureDevice() { return installedCaptureDevice.installed(); }

void installSettingsStore(SettingsStore* store) { installedSettings = store; }
SettingsStore* installedSettingsStore() { return installedSettings; }

}  // namespace tessarune
