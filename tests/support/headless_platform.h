// The platform without a window: every message box is recorded, questions are answered
// from a script, and posted commands wait in a queue that the test pumps.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/commands.h"
#include "platform/message_boxes.h"

namespace tessarune::testing {

struct ShownMessage {
    enum class Kind { warning, question };
    Kind kind;
    std::string text;
    std::string caption;

    bool operator==(const ShownMessage&) const = default;
};

class HeadlessPlatform final : public MessageBoxes, public CommandChannel {
public:
    void warn(std::string_view text, std::string_view caption) override;
    // Takes the next scripted answer; a question nobody scripted fails the test.
    Answer ask(std::string_view text, std::string_view caption) override;
    void post(CommandWord command) override;
    void send(CommandWord command) override;

    // Delivers the queued commands in order, also those posted meanwhile.
    void pump();

    std::vector<ShownMessage> messages;
    std::deque<Answer> answers;
    std::deque<CommandWord> posted;
    std::vector<CommandWord> delivered;
    // Receives sent and pumped commands; none by default.
    std::function<void(CommandWord)> dispatcher;
};

// A warning as the platform would have shown it.
ShownMessage warning(std::string_view text, std::string_view caption);

}  // namespace tessarune::testing
