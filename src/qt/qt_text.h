// The program's texts are UTF-8 views; Qt's are QStrings.
#pragma once

#include <string_view>

#include <QString>

namespace tessarune::qt {

inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tessarune::qt
