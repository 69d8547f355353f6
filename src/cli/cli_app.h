// The command line of tessarune-cli.
#pragma once

namespace tessarune {

class CaptureDevice;

// capture serves the record subcommand; without one there is no input to record from.
int runCli(int argc, char** argv, CaptureDevice* capture = nullptr);

}  // namespace tessarune
