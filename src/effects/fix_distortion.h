// The fix distortion effect (opcode 8, no parameters): flat stretches cut off at a channel's
// loudest value are redrawn along the curve of the waveform around them.
#pragma once

#include "document/edit_record.h"
#include "effects/channel_run.h"

namespace tessarune {

// Repairs the clipped runs of one channel in place. A run is two or more consecutive frames at
// the channel's largest value (at least 0) or its smallest (at most 0); each is replaced by the
// mean of two parabolas fitted through the frames around it. Ranges under six frames, and runs
// that start within the first two or the last three frames, are left as they are.
void fixDistortion(const ChannelRun& channel, const EditOperation& operation);

}  // namespace tessarune
