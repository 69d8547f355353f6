// The long documents the benchmarks time their work on: a new 44.1 kHz 16-bit stereo
// document holding a ramp.
#pragma once

#include <cstdint>

#include "document/document_table.h"
#include "editing/structural_edits.h"
#include "program/document_lifecycle.h"

namespace tessarune::bench {

// A new document grown to that many bytes of a ramp; it stays empty when they do not fit.
inline void makeRampDocument(std::int32_t bytes) {
    newDocument(11);
    AudioDocument& document = *documentTable.currentDocument;
    if (!growSamples(document, bytes)) {
        return;
    }
    for (std::int32_t i = 0; i < bytes; ++i) {
        document.samples.data()[i] = static_cast<std::uint8_t>(i * 7);
    }
    document.dataBytes = bytes;
    refreshAfterResize(documentTable.currentIndex);
}

}  // namespace tessarune::bench
