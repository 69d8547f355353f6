// Whole-document conversions of the Format menu and the Convert Wave Format dialog. They rewrite
// a document's samples and header outside the undo journal: the callers forget the
// document's history once it is converted. A refused conversion keeps it. Each runs as long
// work: a cancelled one returns false, silently, with the document as it was.
#pragma once

#include <cstdint>

#include "formats/sample_cursor.h"

namespace tessarune {

// A conversion whose source and result together reach this many bytes works in a block of its
// own, so that Cancel only drops that block. A smaller one ends well within half a second on
// any machine, so nobody could cancel it: it runs in place, without the cost of a new block.
inline constexpr std::int64_t startupCancellableConversionBytes = std::int64_t{256} << 20;
extern std::int64_t cancellableConversionBytes;
void resetFormatConversion();

// Converts document doc from its layout fromCode to toCode, keeping the rate: bit depth first,
// then channels, as the MixOptions say. The selection and the view keep their frames (scaled
// to the new rate by convertFormat). False, with nothing changed, when the document is only
// partly in memory or its block cannot grow (both shown), or when fromCode is not the
// document's layout.
bool convertLayout(int doc, FormatCode fromCode, FormatCode toCode);

// Resamples document doc from oldRate, its rate, to newRate, then converts its layout as
// convertLayout does. All the room the steps need is had before the first one, so a refusal
// changes nothing. Also refuses, silently, arguments that do not describe the document and a
// rate whose byteRate the header cannot hold.
bool convertFormat(int doc, std::uint32_t oldRate, FormatCode fromCode, std::uint32_t newRate,
                   FormatCode toCode);

// OK of the Convert Wave Format dialog with entry formatIndex of the format list chosen:
// converts the current document to that format, forgets its history and marks it modified. No entry
// (-1) or no open document does nothing. True when the document was converted.
bool convertToListedFormat(int formatIndex);

}  // namespace tessarune
