// The command line of tessarune-cli.
#pragma once

namespace tessarune {

int runCli(int argc, char** argv);

}  // namespace tessarune
