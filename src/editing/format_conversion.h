// Whole-document conversions of the Format menu and the Convert Wave Format dialog, each one
// undoable edit. Each runs as long work: a cancelled one leaves the document, its history and
// its modified state as they were.
#pragma once

#include <cstdint>

#include "editing/edit_operation.h"
#include "formats/sample_cursor.h"

namespace tessarune {

// A conversion beyond undo whose source and result together reach this many bytes works in a
// block of its own, so that Cancel only drops that block. A smaller one ends well within half a
// second on any machine, so nobody could cancel it: it runs in place, without the cost of a new
// block. An undoable conversion always has a block of its own, since the old one is kept.
inline constexpr std::int64_t startupCancellableConversionBytes = std::int64_t{256} << 20;
extern std::int64_t cancellableConversionBytes;
void resetFormatConversion();

// Converts document doc from its layout fromCode to toCode, keeping the rate: bit depth first,
// then channels, as the MixOptions say. The selection and the view keep their frames (scaled
// to the new rate by convertFormat). The conversion is one edit: the journal keeps the
// document as it was, within its budget, so that Undo brings back its samples, format, markers
// and positions. Refused, with nothing changed, when the document is only partly in memory,
// when there is no memory for the result, or when it is too large to undo and not allowed
// beyond undo (reportEdit asks). Arguments that do not describe the document do nothing.
EditOutcome convertLayout(int doc, FormatCode fromCode, FormatCode toCode);

// Resamples document doc from oldRate, its rate, to newRate, then converts its layout as
// convertLayout does. All the room the steps need is had before the first one, so a refusal
// changes nothing. A rate whose byteRate the header cannot hold does nothing.
EditOutcome convertFormat(int doc, std::uint32_t oldRate, FormatCode fromCode,
                          std::uint32_t newRate, FormatCode toCode);

// OK of the Convert Wave Format dialog with entry formatIndex of the format list chosen:
// converts the current document to that format. No entry (-1) or no open document does
// nothing.
EditOutcome convertToListedFormat(int formatIndex);

// Runs a conversion built as an edit (opConvertFormat), for the edit executor. Within the
// journal's budget the document's old block goes to the journal whole and the result is
// built in a block of its own; beyond it, with beyondUndo allowed, the conversion runs as
// cheaply as it can and the document's history is forgotten.
EditOutcome performConversion(EditOperation& operation, BeyondUndo beyondUndo);

}  // namespace tessarune
