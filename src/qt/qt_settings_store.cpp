/*
 * Keeps settings as key and value pairs in one INI file, all through a single QSettings object.
 * Each reader looks its key up and answers nullopt when nothing is stored or the stored value does
 * not suit the type asked for. Writers change only what QSettings holds in memory; commit and the
 * destructor make it write the file.
 */
#include "qt/qt_settings_store.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

namespace tessarune::qt {

namespace {

QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/tessarune/tessarune.conf";
}

// The length is passed along because a view need not end in a zero byte.
QString keyOf(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

QtSettingsStore::QtSettingsStore() : settings_(settingsFile(), QSettings::IniFormat) {}

// What was set reaches the file even when no commit followed.
QtSettingsStore::~QtSettingsStore() { settings_.sync(); }

std::optional<std::string> QtSettingsStore::text(std::string_view key) {
    const QVariant value = settings_.value(keyOf(key));
    // A list is refused too: QSettings reads an unquoted a,b in the file as a string list, not as
    // a string.
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void QtSettingsStore::setText(std::string_view key, std::string_view value) {
    settings_.setValue(keyOf(key),
                       QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

std::optional<std::int64_t> QtSettingsStore::integer(std::string_view key) {
    const QVariant value = settings_.value(keyOf(key));
    bool ok = false;
    // Numbers read back from the file arrive as strings, so "42" is parsed to 42 here; a missing
    // key or other text leaves ok false.
    const qlonglong number = value.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(number) : std::nullopt;
}

void QtSettingsStore::setInteger(std::string_view key, std::int64_t value) {
    settings_.setValue(keyOf(key), static_cast<qlonglong>(value));
}

std::optional<double> QtSettingsStore::real(std::string_view key) {
    const QVariant value = settings_.value(keyOf(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void QtSettingsStore::setReal(std::string_view key, double value) {
    settings_.setValue(keyOf(key), value);
}

std::optional<std::vector<std::uint8_t>> QtSettingsStore::bytes(std::string_view key) {
    const QVariant value = settings_.value(keyOf(key));
    // QSettings marks byte arrays in the file, so they come back with this type, while plain text
    // under the key gives nullopt.
    if (!value.isValid() || value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    const QByteArray block = value.toByteArray();
    return std::vector<std::uint8_t>(block.begin(), block.end());
}

void QtSettingsStore::setBytes(std::string_view key, std::span<const std::uint8_t> value) {
    settings_.setValue(keyOf(key), QByteArray(reinterpret_cast<const char*>(value.data()),
                                              static_cast<qsizetype>(value.size())));
}

// QSettings also drops the keys below this one, so removing "a" takes "a/b" with it.
void QtSettingsStore::remove(std::string_view key) { settings_.remove(keyOf(key)); }

// Besides writing, sync takes in changes another process has made to the file.
void QtSettingsStore::commit() { settings_.sync(); }

}  // namespace tessarune::qt
