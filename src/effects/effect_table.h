// Every effect, one row each: the opcode that names it in an edit, its forms, the title its
// work is shown as and whether it is long work. Adding an effect is one row here and one file
// beside this one; the menu command and the batch tool's name that start it are rows of the
// command dispatcher's table and the batch tool's.
//
// An effect changes the operation's range (doc, start, count) in place; the range keeps its
// length. Its block form (block_effect.h) serves the editor and the batch tool's streamed jobs
// alike; an effect without one has a routine over the document's range. Effects that change
// a document's length (a change of frequency, inserted silence) have neither: the edit
// executor performs them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <memory>

#include "document/edit_record.h"
#include "effects/block_effect.h"

namespace tessarune {

struct EffectRow {
    std::int8_t opcode;
    BlockEffectFactory blockForm;  // null: none
    // Over frames, the operation's range or a copy of its first frames, for an effect without
    // a block form; null: the block form.
    void (*routine)(const EditOperation& operation, std::span<std::uint8_t> frames);
    std::string_view title;  // what its progress is shown as
    // Long work: the routine reports its steps and stops when the work is cancelled.
    bool reportsSteps = false;
};

std::span<const EffectRow> effectTable();

const EffectRow* effectOfOpcode(std::int8_t opcode);

// Applies the operation's effect to its range; channel-wise routines run for channel 0, then
// for channel 1 of a stereo document. Called by the executor after the range was saved. The
// long ones report their steps to the running work and stop when it is cancelled, leaving the
// range part done for the executor to put back. False, with the range as it was, when the
// effect cannot get the memory it works with.
bool applyEffect(const EditOperation& operation);

// The same over frames, a copy of the first frames of the operation's range, changed as
// applyEffect would change them: a block form is made for the whole range and its first pass
// reads the whole range as the document holds it. A routine sees only the copy, so an effect
// whose change of a frame depends on frames after it (Noise Removal) may end differently
// than over the whole range. False when the effect has no such form: one fed backward, or
// one without the memory it works with.
bool applyEffectToStart(const EditOperation& operation, std::span<std::uint8_t> frames);

// The opcode's effect in blocks, for a range of rangeFrames frames in header's layout; null
// when it has no block form for them.
std::unique_ptr<BlockEffect> makeBlockEffect(std::int8_t opcode, const WavHeader& header,
                                             const ParameterBlock& params,
                                             const ParameterBlock& params2,
                                             std::int64_t rangeFrames);

// The opcode is an effect that applyEffect runs.
bool isEffect(std::int8_t opcode);
// The opcode's effect is long work that can be cancelled.
bool reportsSteps(std::int8_t opcode);

}  // namespace tessarune
