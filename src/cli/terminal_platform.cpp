#include "cli/terminal_platform.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iostream>

#include "document/messages.h"

namespace tessarune {

void TerminalMessageBoxes::print(std::string_view text, std::string_view caption,
                                 std::string_view suffix) {
    ++shown_;
    const std::string& subject =
        caption == messages::errorLoadingFile && !readSubject_.empty() ? readSubject_ : subject_;
    if (!subject.empty()) {
        std::cerr << subject << ": ";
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

std::int64_t TerminalProgress::milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TerminalProgress::open(std::string_view name, bool) {
    name_ = name;
    // No real percentage equals -1, so the first update prints even at 0%.
    shownPercent_ = -1;
}

bool TerminalProgress::update(double fraction) {
    // Rounded down, so 0.999 shows as 99% and 100% appears only once the fraction reaches 1.
    // Output is written only when the whole percentage changes.
    const int percent = static_cast<int>(std::floor(fraction * 100.0));
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        out_ << '\r' << name_ << ": " << percent << '%' << std::flush;
    }
    return true;
}

// Back to the line's start, the line erased, for what is printed next.
void TerminalProgress::close() { out_ << "\r\033[K" << std::flush; }

void installTerminalProgress(bool quiet) {
    // Static because the installed pointer is used long after this function returns.
    static TerminalProgress progress(std::cerr);
    if (!quiet && ::isatty(STDERR_FILENO) == 1) {
        installProgressDisplay(&progress, terminalProgressDelayMs);
    } else {
        installProgressDisplay(nullptr);
    }
}

TerminalMessageBoxes& installTerminalPlatform() {
    // Static for the same reason. A second call installs the same objects again, with their
    // subject and message count kept.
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
