// Message boxes without owner: warnings with an OK button, and the questions.
#pragma once

#include <string_view>

namespace tessarune {

enum class Answer { yes, no, cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A warning icon, the text, the caption and an OK button; returns when dismissed.
    virtual void warn(std::string_view text, std::string_view caption) = 0;
    // A question icon with Yes, No and Cancel; returns the button pressed.
    virtual Answer ask(std::string_view text, std::string_view caption) = 0;
    // A question icon with Yes and No only; yes or no. Where a front end has no such box the
    // three-button one serves, Cancel counting as No.
    virtual Answer confirm(std::string_view text, std::string_view caption) {
        return ask(text, caption) == Answer::yes ? Answer::yes : Answer::no;
    }
};

// The front end installs its implementation once at start-up; tests install a headless one.
void installMessageBoxes(MessageBoxes* service);
MessageBoxes& messageBoxes();

inline void showWarning(std::string_view text, std::string_view caption) {
    messageBoxes().warn(text, caption);
}

}  // namespace tessarune
