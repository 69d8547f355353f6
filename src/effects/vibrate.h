// Vibrate: at alternate peaks and troughs of a channel, at least one vibration period apart,
// the sound of a source document is mixed in, scaled by the height of that peak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/edit_record.h"
#include "effects/channel_run.h"

namespace tessarune {

struct VibrateParams {
    float volume = 0.5f;  // 0 to 1
    std::int32_t sourceDocument = 0;
    float frequency = 20.0f;  // Hz, above 0

    bool operator==(const VibrateParams&) const = default;
};

// The dialog's settings, kept for the whole run.
extern VibrateParams vibrateParams;
void resetVibrateParams();

ParameterBlock toParameters(const VibrateParams& params);
VibrateParams vibrateParamsFrom(const ParameterBlock& block);

// The volume slider is linear, 0 to 16384 for 0 to 1, as the fade sliders are: the position
// that shows a volume, truncated toward zero, and the volume a position stands for.
int vibrateVolumePosition(float volume);
float vibrateVolumeAtPosition(int position);

// The dialog's OK: the typed frequency (0 or below becomes 1 Hz) and the chosen list entry,
// which is the document of that index; -1, nothing chosen, takes the current document.
void confirmVibrate(VibrateParams& params, double typedFrequency, int chosenEntry,
                    int currentIndex);
void confirmVibrate(VibrateParams& params, std::string_view frequencyText, int chosenEntry,
                    int currentIndex);

// The source document the operation names; one that is not open is taken as the
// operation's own document, as when nothing was chosen.
int vibrateSourceDocument(const EditOperation& operation);

// Peaks and troughs beyond this many in one channel are not collected.
inline constexpr std::size_t vibrateExtremumLimit = 20000;

// One channel of the range. sourceChannelOffset is the byte offset, within a source frame, of
// the source channel that is mixed in. A source that is the document itself is read as it
// stands, frames already rewritten included.
void vibrate(const ChannelRun& channel, const EditOperation& operation,
             std::int32_t sourceChannelOffset);
// The same with the source channel given: the frames mixed in, from the range's first on.
void vibrate(const ChannelRun& channel, const ChannelRun& source, const EditOperation& operation);
// The channel at sourceChannelOffset of the operation's source document, from the range's
// first frame on, as far as the source holds frames in memory.
ChannelRun vibrateSourceChannel(const EditOperation& operation, std::int32_t sourceChannelOffset);

}  // namespace tessarune
