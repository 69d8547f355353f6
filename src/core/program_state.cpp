#include "core/program_state.h"

#include "core/chosen_path.h"
#include "core/document_table.h"
#include "core/sample_block.h"

namespace tessarune {

void resetProgramState() {
    initDocumentTable();
    clearChosenPath();
    setSampleAllocationLimit(-1);
}

}  // namespace tessarune
