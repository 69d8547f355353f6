#pragma once
#include <cstddef>
#include <cstdint>
#include "effects/echo.h"
#include "formats/wav_header.h"
namespace tessarune {
class EchoStream {
public:
    bool begin(const WavHeader&, const EchoParams&, std::int64_t, std::size_t) { return false; }
    void process(std::uint8_t*, std::int64_t) {}
};
}
