/*
 * Builds JSON text by appending to one string. Each field overload first calls name, which places
 * the comma and the quoted key, and then appends its value, so between calls the string is a whole
 * object lacking only its closing brace. The text method adds that brace to a copy, which is why
 * an object can be nested in another and still take more fields. Fields stand in the order of the
 * calls, and a repeated name is written again, not merged.
 */
#include "cli/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessarune {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned minimum = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they are
    // refused here along with stray continuation bytes, 80 to BF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9
    // gives 3, then 3 << 6 | 0x29 = 0xE9.
    unsigned code = lead & (0x3Fu >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The lead byte alone does not settle validity: E0 80 80 is overlong, ED A0 80 is the
    // surrogate D800, and F4 90 80 80 is 0x110000.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= minimum && code <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
                // Only one byte is passed over, so a valid character right after a bad byte is
                // kept; a sequence cut short yields one replacement per byte.
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    std::array<char, 8> escaped{};
                    std::snprintf(escaped.data(), escaped.size(), "\\u%04x", c);
                    out += escaped.data();
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

void JsonObject::name(std::string_view name) {
    // The text starts as a lone brace, so anything longer already holds a field and needs a comma.
    if (text_.size() > 1) {
        text_ += ',';
    }
    text_ += jsonString(name);
    text_ += ':';
}

JsonObject& JsonObject::field(std::string_view name, std::string_view text) {
    this->name(name);
    text_ += jsonString(text);
    return *this;
}

JsonObject& JsonObject::field(std::string_view name, std::int64_t number) {
    this->name(name);
    text_ += std::to_string(number);
    return *this;
}

JsonObject& JsonObject::field(std::string_view name, bool flag) {
    this->name(name);
    text_ += flag ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::field(std::string_view name, std::optional<double> number) {
    this->name(name);
    // JSON has no way to write infinity or NaN.
    if (!number || !std::isfinite(*number)) {
        text_ += "null";
        return *this;
    }
    // Locale-independent; an exponent, when there is one, is valid JSON as written.
    std::array<char, 32> digits{};
    // Seven digits with sign, point and exponent take far fewer than 32 characters; on an error
    // nothing is appended.
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(),
                                            *number, std::chars_format::general, 7);
    text_.append(digits.data(), error == std::errc{} ? end : digits.data());
    return *this;
}

JsonObject& JsonObject::field(std::string_view name, const JsonObject& object) {
    this->name(name);
    text_ += object.text();
    return *this;
}

JsonObject& JsonObject::field(std::string_view name, const std::vector<JsonObject>& objects) {
    this->name(name);
    text_ += '[';
    for (std::size_t i = 0; i < objects.size(); ++i) {
        text_ += i == 0 ? "" : ",";
        text_ += objects[i].text();
    }
    text_ += ']';
    return *this;
}

}  // namespace tessarune
