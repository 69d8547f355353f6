/*
 * Returns the program's shared state to its starting values by calling the reset of each part in
 * turn, from the document table to the sample allocation limit.
 */
#include "core/program_state.h"

#include "core/chosen_path.h"
#include "core/document_lifecycle.h"
#include "core/document_table.h"
#include "core/sample_block.h"
#include "playback/playback_state.h"
#include "view/positions.h"
#include "view/typed_selection.h"

namespace tessarune {

void resetProgramState() {
    initDocumentTable();
    clearChosenPath();
    resetDocumentLifecycle();
    resetPositions();
    resetTypedSelection();
    resetPlaybackState();
    setSampleAllocationLimit(-1);
}

}  // namespace tessarune
