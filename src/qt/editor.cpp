/*
 * Builds the Qt services in one struct, gives the program's logic pointers to them through the
 * install functions, and runs start-up and the event loop. The constructor installs and the
 * destructor withdraws in nearly the reverse order, while the services still exist, so no
 * installed pointer outlives its object. runEditor puts the steps in sequence: application,
 * editor, start-up, loop.
 */
#include "qt/editor.h"

#include <clocale>

#include <QApplication>

#include "platform/capture_device.h"
#include "platform/sound_device.h"
#include "playback/streaming_playback.h"
#include "program/background_load.h"
#include "qt/accelerator_filter.h"
#include "qt/help_windows.h"
#include "qt/icons.h"
#include "qt/plot_windows.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_main_window.h"
#include "qt/qt_progress.h"
#include "qt/qt_services.h"
#include "qt/qt_settings_store.h"
#include "ui/start_up.h"

namespace tessarune::qt {

struct Editor::Services {
    // First, so that the window can read its kept place when it is shown.
    QtSettingsStore settings;
    // Members are built from the top down and destroyed from the bottom up, so the services that
    // are given the window must stay below it.
    QtMainWindow window;
    QtMessageBoxes messageBoxes;
    QtCommandChannel commands{window};
    QtTimers timers{window};
    QtFileChoosers fileChoosers{window};
    QtDialogs dialogs{window};
    QtProgress progress{window};
    QtHelpWindows helpWindows{window};
    QtPlotWindows plotWindows{window};
    AcceleratorFilter accelerators;
};

// Both devices are borrowed: their pointers stay installed until the destructor runs, so they must
// outlive the editor.
Editor::Editor(SoundDevice& sound, CaptureDevice& capture) : services_(std::make_unique<Services>()) {
    // QApplication takes the user's locale for C too; the dialogs' numbers are always written
    // with a '.', which is what they are read with.
    std::setlocale(LC_NUMERIC, "C");
    Services& s = *services_;
    installSettingsStore(&s.settings);
    installMessageBoxes(&s.messageBoxes);
    installCommandChannel(&s.commands);
    installMainWindow(&s.window);
    installControls(&s.window.childControls());
    installTimers(&s.timers);
    installFileChoosers(&s.fileChoosers);
    installDialogs(&s.dialogs);
    installSoundDevice(&sound);
    installCaptureDevice(&capture);
    installProgressDisplay(&s.progress);
    installHelpWindows(&s.helpWindows);
    installPlotWindows(&s.plotWindows);
    allowBackgroundLoads(true);
    // On the application object the filter sees an event before the widget it is meant for,
    // whichever window that widget is in.
    qApp->installEventFilter(&s.accelerators);
}

Editor::~Editor() {
    qApp->removeEventFilter(&services_->accelerators);
    // Called while the sound device is still installed; its pointer becomes null further down.
    releaseDevice();
    installPlotWindows(nullptr);
    allowBackgroundLoads(false);
    installHelpWindows(nullptr);
    installProgressDisplay(nullptr);
    installCaptureDevice(nullptr);
    installSoundDevice(nullptr);
    installDialogs(nullptr);
    installFileChoosers(nullptr);
    installTimers(nullptr);
    installControls(nullptr);
    installMainWindow(nullptr);
    installCommandChannel(nullptr);
    installMessageBoxes(nullptr);
    installSettingsStore(nullptr);
}

bool Editor::start(std::span<const std::string> files) { return startProgram(files); }

QtMainWindow& Editor::window() { return services_->window; }
QtDialogs& Editor::dialogs() { return services_->dialogs; }
QtProgress& Editor::progress() { return services_->progress; }
QtHelpWindows& Editor::helpWindows() { return services_->helpWindows; }
QtPlotWindows& Editor::plotWindows() { return services_->plotWindows; }

int runEditor(int argc, char** argv, SoundDevice& sound, CaptureDevice& capture) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tessarune");
    QApplication::setWindowIcon(iconForResource(programIcon));
    std::vector<std::string> files;
    // Qt has already taken out the options it knows, and mid(1) drops the program's name: "prog a
    // b" gives the files a and b.
    for (const QString& argument : QApplication::arguments().mid(1)) {
        files.push_back(argument.toStdString());
    }
    // Needs the application above for its widgets and for qApp; as the later local it is also
    // destroyed first.
    Editor editor(sound, capture);
    if (!editor.start(files)) {
        return 1;
    }
    return QApplication::exec();
}

}  // namespace tessarune::qt
