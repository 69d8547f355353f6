// What the program keeps between runs, as named values: texts, numbers and byte blocks. The
// window keeps them in the desktop's usual place; the batch tool keeps nothing, so that it
// never reads or changes the window's settings. A value never written, or one that cannot be
// read as asked (a damaged or hand-edited file), reads as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarune {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<std::string> text(std::string_view key) = 0;
    virtual void setText(std::string_view key, std::string_view value) = 0;
    virtual std::optional<std::int64_t> integer(std::string_view key) = 0;
    virtual void setInteger(std::string_view key, std::int64_t value) = 0;
    virtual std::optional<double> real(std::string_view key) = 0;
    virtual void setReal(std::string_view key, double value) = 0;
    virtual std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) = 0;
    virtual void setBytes(std::string_view key, std::span<const std::uint8_t> value) = 0;
    virtual void remove(std::string_view key) = 0;
    // Writes what was set so far where the next run finds it.
    virtual void commit() = 0;
};

// Without a store (null) nothing is read and nothing is kept.
void installSettingsStore(SettingsStore* store);
SettingsStore* installedSettingsStore();

}  // namespace tessarune
