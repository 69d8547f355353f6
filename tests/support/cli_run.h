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

// launcher, when given, starts the tool: a command such as "prlimit --fsize=1000" that
// execs what follows it.
CliRun runCli(const std::string& arguments, const std::string& launcher = "");

}  // namespace tessarune::testing
