/*
 * Sorts chunks by id, size and list type: which are carried over, and which of those hold cue
 * points or their labels.
 */
#include "formats/kept_chunks.h"

namespace tessarune {

bool isKeptChunkId(const FourCC& id) {
    switch (fourCCValue(id)) {
        case fourCCValue("fmt "):
        case fourCCValue("data"):
        case fourCCValue("fact"):
        case fourCCValue("ATTR"):
            return false;
        default:
            return true;
    }
}

bool fitsKeptChunks(const KeptChunks& kept, std::uint32_t size) {
    // The sum is 64-bit, so a size near 4 GiB cannot wrap below the bound; reaching it exactly
    // still fits.
    return kept.chunks.size() < maxKeptChunks && kept.bodyBytes + size <= maxKeptChunkBytes;
}

bool isLabelList(const KeptChunk& chunk) {
    // The size is tested first because the list type takes four bytes of the body.
    return fourCCValue(chunk.id) == fourCCValue("LIST") && chunk.body.size() >= 4 &&
           fourCCValue(loadFourCC(chunk.body.data())) == fourCCValue("adtl");
}

bool isCueChunk(const KeptChunk& chunk) {
    return fourCCValue(chunk.id) == fourCCValue("cue ");
}

}  // namespace tessarune
