// tessarune-cli run as a user runs it: in the fixtures folder, so that relative paths print
// as given, with its output and errors captured.
#pragma once

#include <string>

namespace tessarune::testing {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

CliRun runCli(const std::string& arguments);

}  // namespace tessarune::testing
