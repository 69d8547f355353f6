/*
 * Runs the command-line tool, lending it an SDL capture device.
 */
#include "cli/cli_app.h"
#include "sound/sdl_capture_device.h"

int main(int argc, char** argv) {
    tessarune::sound::SdlCaptureDevice capture;
    return tessarune::runCli(argc, argv, &capture);
}
