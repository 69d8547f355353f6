// The editor on Qt: the main window and every platform service over it, installed for the
// program's logic, and the run of the event loop.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace tessarune {
class SoundDevice;
class CaptureDevice;
}

namespace tessarune::qt {

class QtMainWindow;
class QtDialogs;
class QtProgress;
class QtHelpWindows;
class QtPlotWindows;

class Editor {
public:
    // Needs a QApplication. Installs the services, with the sound devices given; the window
    // stays hidden until start().
    Editor(SoundDevice& sound, CaptureDevice& capture);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The program's start-up with the files to open; false when a step failed.
    bool start(std::span<const std::string> files);

    QtMainWindow& window();
    QtDialogs& dialogs();
    QtProgress& progress();
    QtHelpWindows& helpWindows();
    QtPlotWindows& plotWindows();

private:
    struct Services;
    std::unique_ptr<Services> services_;
};

// The whole program: a QApplication, the editor, the files named after the options, and the
// event loop. Returns the exit code.
int runEditor(int argc, char** argv, SoundDevice& sound, CaptureDevice& capture);

}  // namespace tessarune::qt
