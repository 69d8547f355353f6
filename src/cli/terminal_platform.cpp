#include "cli/terminal_platform.h"

#include <iostream>

namespace tessarune {

void TerminalMessageBoxes::print(std::string_view text, std::string_view caption,
                                 std::string_view suffix) {
    ++shown_;
    if (!subject_.empty()) {
        std::cerr << subject_ << ": ";
    }
    std::cerr << caption << ": " << text << suffix << '\n';
}

void TerminalMessageBoxes::warn(std::string_view text, std::string_view caption) {
    print(text, caption, "");
}

Answer TerminalMessageBoxes::ask(std::string_view text, std::string_view caption) {
    print(text, caption, " (cancelled)");
    return Answer::cancel;
}

TerminalMessageBoxes& installTerminalPlatform() {
    static TerminalMessageBoxes messageBoxes;
    static TerminalCommandChannel commands;
    static TerminalMainWindow window;
    static TerminalControls boxes;
    installMessageBoxes(&messageBoxes);
    installCommandChannel(&commands);
    installMainWindow(&window);
    installControls(&boxes);
    return messageBoxes;
}

}  // namespace tessarune
