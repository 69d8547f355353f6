// The editor: a window over the files named on the command line, with sound through SDL.
#include "qt/editor.h"
#include "sound/sdl_capture_device.h"
#include "sound/sdl_sound_device.h"

int main(int argc, char** argv) {
    tessarune::sound::SdlSoundDevice sound;
    tessarune::sound::SdlCaptureDevice capture;
    return tessarune::qt::runEditor(argc, argv, sound, capture);
}
