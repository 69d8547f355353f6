/*
 * Converts the attribute block to and from its file bytes, field by field at fixed offsets. The
 * encoder and decoder use the same offsets, so one cannot change without the other.
 */
#include "formats/attribute_block.h"

#include "formats/little_endian.h"

namespace tessarune {

void baselineForBits(AttributeBlock& attributes, int bitsPerSample) {
    // Any width but 8 is treated as 16-bit. AttributeScan later takes the sample width from this
    // baseline.
    attributes.baseline = bitsPerSample == 8 ? 128 : 32768;
}

void encodeAttributeBlock(const AttributeBlock& attributes,
                          std::span<std::uint8_t, attributeBlockBytes> bytes) {
    std::uint8_t* p = bytes.data();
    storeI32(p + 0, attributes.baseline);
    storeI32(p + 4, attributes.topFrequency);
    storeI32(p + 8, attributes.peakLevel);
    p[12] = static_cast<std::uint8_t>(attributes.attributesPresent);
    // The 193 settings fill bytes 13 to 205, ending exactly at the block's last byte.
    for (std::size_t i = 0; i < attributes.synthesisSettings.size(); ++i) {
        p[13 + i] = attributes.synthesisSettings[i];
    }
}

AttributeBlock decodeAttributeBlock(std::span<const std::uint8_t, attributeBlockBytes> bytes) {
    const std::uint8_t* p = bytes.data();
    AttributeBlock attributes{};
    attributes.baseline = loadI32(p + 0);
    attributes.topFrequency = loadI32(p + 4);
    attributes.peakLevel = loadI32(p + 8);
    attributes.attributesPresent = static_cast<std::int8_t>(p[12]);
    for (std::size_t i = 0; i < attributes.synthesisSettings.size(); ++i) {
        attributes.synthesisSettings[i] = p[13 + i];
    }
    return attributes;
}

}  // namespace tessarune
