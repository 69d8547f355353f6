// While several files are opened or saved in one go, a warning about one of them says which:
// "cut.flac: This file is not a supported format." Questions name their file already.
#pragma once

#include <string>
#include <string_view>

#include "platform/message_boxes.h"

namespace tessarune {

// Warnings shown while it lives begin with the file name of path; named false changes nothing.
class WarningsNaming final : public MessageBoxes {
  public:
    WarningsNaming(std::string_view path, bool named);
    ~WarningsNaming() override;
    WarningsNaming(const WarningsNaming&) = delete;
    WarningsNaming& operator=(const WarningsNaming&) = delete;

    void warn(std::string_view text, std::string_view caption) override;
    Answer ask(std::string_view text, std::string_view caption) override;
    Answer confirm(std::string_view text, std::string_view caption) override;

  private:
    MessageBoxes* outer_ = nullptr;
    std::string name_;
};

}  // namespace tessarune
