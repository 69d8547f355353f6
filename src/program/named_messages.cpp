/*
 * Stands in for the installed message boxes during its lifetime, putting a file name before
 * warnings and passing questions on unchanged.
 */
#include "program/named_messages.h"

#include "document/document_table.h"

namespace tessarune {

WarningsNaming::WarningsNaming(std::string_view path, bool named) {
    if (!named) {
        return;
    }
    name_ = fileNameOrPath(std::string(path).c_str());
    // Fetched before this object is installed; afterwards it would find itself and warn would call
    // itself without end.
    outer_ = &messageBoxes();
    installMessageBoxes(this);
}

WarningsNaming::~WarningsNaming() {
    // Null means nothing was installed, so nothing is put back.
    if (outer_ != nullptr) {
        installMessageBoxes(outer_);
    }
}

void WarningsNaming::warn(std::string_view text, std::string_view caption) {
    outer_->warn(name_ + ": " + std::string(text), caption);
}

Answer WarningsNaming::ask(std::string_view text, std::string_view caption) {
    return outer_->ask(text, caption);
}

Answer WarningsNaming::confirm(std::string_view text, std::string_view caption) {
    return outer_->confirm(text, caption);
}

}  // namespace tessarune
