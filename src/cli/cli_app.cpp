#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "cli/info_command.h"
#include "cli/terminal_platform.h"
#include "core/program_state.h"

namespace tessarune {

int runCli(int argc, char** argv) {
    CLI::App app{"Tessarune's editing engine on WAV files, without a window.",
                 "tessarune-cli"};
    app.set_version_flag("--version", std::string("tessarune-cli ") + TESSARUNE_VERSION);
    app.require_subcommand(1);

    std::vector<std::string> infoPaths;
    CLI::App* info = app.add_subcommand(
        "info", "Print what the editor finds in each WAV file, one JSON object per line.");
    info->add_option("files", infoPaths, "WAV files to describe")->required();

    CLI11_PARSE(app, argc, argv);

    TerminalMessageBoxes& messages = installTerminalPlatform();
    resetProgramState();
    if (info->parsed()) {
        return runInfo(infoPaths, std::cout, messages);
    }
    return 0;
}

}  // namespace tessarune
