// The settings kept between runs, in the desktop's usual place:
// $XDG_CONFIG_HOME/tessarune/tessarune.conf (~/.config when it is not set).
#pragma once

#include <QSettings>

#include "platform/settings_store.h"

namespace tessarune::qt {

class QtSettingsStore final : public SettingsStore {
public:
    // The file is found anew for each store, so that a changed XDG_CONFIG_HOME is followed.
    QtSettingsStore();
    ~QtSettingsStore() override;

    std::optional<std::string> text(std::string_view key) override;
    void setText(std::string_view key, std::string_view value) override;
    std::optional<std::int64_t> integer(std::string_view key) override;
    void setInteger(std::string_view key, std::int64_t value) override;
    std::optional<double> real(std::string_view key) override;
    void setReal(std::string_view key, double value) override;
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) override;
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override;
    void remove(std::string_view key) override;
    void commit() override;

private:
    QSettings settings_;
};

}  // namespace tessarune::qt
