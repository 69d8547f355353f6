/*
 * Runs the tool through the shell with both output streams redirected into a temporary directory,
 * then reads the files back into a CliRun.
 */
#include "support/cli_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temporary_directory.h"

namespace tessarune::testing {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

CliRun runCli(const std::string& arguments, const std::string& launcher) {
    TemporaryDirectory output;
    const std::string command = std::string("cd '") + TESSARUNE_CLI_FIXTURES + "' && " +
                                launcher + " '" + TESSARUNE_CLI + "' " + arguments + " >'" + output.file("out") +
                                "' 2>'" + output.file("err") + "'";
    const int status = std::system(command.c_str());
    // The status is the shell's: -1 stands for a shell that did not exit normally. Both files are
    // read before output is destroyed.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(output.file("out")),
            slurp(output.file("err"))};
}

}  // namespace tessarune::testing
