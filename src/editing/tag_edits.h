// Changing a document's tags (the file's LIST/INFO texts). An edit like any other: executed,
// journaled for undo and repeated by crash recovery from its request, whose label carries the
// six texts. It touches no sample and no marker.
#pragma once

#include "editing/edit_operation.h"
#include "formats/info_tags.h"

namespace tessarune {

// Gives document doc the tags; nothing to do when none changes or its list is damaged.
EditOutcome editTags(int doc, const InfoTags& tags);

// Performs and journals the tag edit of operation, which executeOperation hands over.
EditOutcome performTagEdit(EditOperation& operation);

}  // namespace tessarune
