#include "support/headless_platform.h"

#include <gtest/gtest.h>

namespace tessarune::testing {

void HeadlessPlatform::warn(std::string_view text, std::string_view caption) {
    messages.push_back({ShownMessage::Kind::warning, std::string(text), std::string(caption)});
}

Answer HeadlessPlatform::ask(std::string_view text, std::string_view caption) {
    messages.push_back({ShownMessage::Kind::question, std::string(text), std::string(caption)});
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text;
        return Answer::cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void HeadlessPlatform::post(CommandWord command) { posted.push_back(command); }

void HeadlessPlatform::send(CommandWord command) {
    delivered.push_back(command);
    if (dispatcher) {
        dispatcher(command);
    }
}

void HeadlessPlatform::pump() {
    while (!posted.empty()) {
        const CommandWord command = posted.front();
        posted.pop_front();
        send(command);
    }
}

ShownMessage warning(std::string_view text, std::string_view caption) {
    return {ShownMessage::Kind::warning, std::string(text), std::string(caption)};
}

}  // namespace tessarune::testing
