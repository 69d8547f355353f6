// One JSON object per line, built field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarune {

class JsonObject {
public:
    JsonObject& field(std::string_view name, std::string_view text);
    JsonObject& field(std::string_view name, std::int64_t number);
    JsonObject& field(std::string_view name, bool flag);
    // Seven significant digits; null when there is no number or it is not finite.
    JsonObject& field(std::string_view name, std::optional<double> number);
    JsonObject& field(std::string_view name, const JsonObject& object);
    // An array of the objects, in their order.
    JsonObject& field(std::string_view name, const std::vector<JsonObject>& objects);
    // The finished object, without a line break.
    std::string text() const { return text_ + "}"; }

private:
    void name(std::string_view name);

    std::string text_ = "{";
};

// A JSON string literal. Bytes that are not valid UTF-8 become U+FFFD, so that any path
// prints as valid JSON.
std::string jsonString(std::string_view text);

}  // namespace tessarune
