/*
 * Carries the dialogs' settings between the records the effects read and the installed settings
 * store. One table, keptFields, drives both directions: each entry ties a store name to a pointer
 * at the live field and to the range accepted on reading, and the pointer's type selects integer
 * or real access. Loading tests a value before it touches the field; saving writes the fields as
 * they stand and commits once. Loading has to follow createMainWindowControls, which sets the unit
 * to samples and would undo the kept one; saving happens when the main window closes.
 */
#include "ui/kept_settings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

#include "document/command_ids.h"
#include "effects/change_frequency.h"
#include "effects/echo.h"
#include "effects/noise_removal.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "platform/controls.h"
#include "platform/settings_store.h"
#include "ui/units_dialog.h"
#include "view/positions.h"

namespace tessarune {

namespace {

using FieldPointer = std::variant<std::int8_t*, std::int32_t*, float*>;

// A field, its name, and the values the dialog that sets it can give it.
struct KeptField {
    // Also the key in the store: after renaming it here, a value saved under the old name is no
    // longer read.
    std::string_view name;
    // Points at the live record, so a save sees whatever the dialogs last put there.
    FieldPointer field;
    // Both bounds are inclusive. A double holds each int32 and float value exactly, so one pair of
    // bounds serves all three field types.
    double lowest;
    double highest;
    bool zeroIsNone = false;  // 0, below lowest, is a value too: none (a filter bound left empty)
};

// Exact as a double, so 2147483647 passes the range test and 2147483648 is refused before it could
// be narrowed.
constexpr double largestInt32 = std::numeric_limits<std::int32_t>::max();
// Also keeps out infinity and doubles too large for a float.
constexpr double largestFloat = std::numeric_limits<float>::max();
constexpr double lastMixMode = mixVolumeTweak;
// An index, not a count, as the upper bound is inclusive.
constexpr double lastUnit = static_cast<double>(displayUnitNames.size() - 1);

// The Vibrate dialog's source is a document of this run; it is not kept.
const std::array keptFields{
    KeptField{"volume/factor", &volumeParams.factor, 0.0, largestFloat},
    KeptField{"volume/smartFix", &volumeParams.smartFix, 0, 1},
    KeptField{"fade/startVolume", &fadeParams.startVolume, 0.0, 1.0},
    KeptField{"fade/endVolume", &fadeParams.endVolume, 0.0, 1.0},
    KeptField{"echo/repeatVolume", &echoParams.repeatVolume, 0.0, 1.0},
    KeptField{"echo/delayMs", &echoParams.delayMs, 0, largestInt32},
    KeptField{"echo/linearDecay", &echoParams.linearDecay, 0, 1},
    KeptField{"noiseRemoval/transition", &noiseRemovalParams.transition, parabolicTransition,
              noTransition},
    KeptField{"noiseRemoval/threshold", &noiseRemovalParams.threshold, 0, largestInt32},
    KeptField{"vibrate/volume", &vibrateParams.volume, 0.0, 1.0},
    KeptField{"vibrate/frequency", &vibrateParams.frequency,
              std::numeric_limits<float>::min(), largestFloat},
    KeptField{"baseline/useExactValue", &baselineParams.useExactValue, 0, 1},
    KeptField{"baseline/value", &baselineParams.baselineValue, 0, largestInt32},
    KeptField{"changeFrequency/mode", &frequencyChangeParams.changeMode, changeToRate,
              changeByNotes},
    KeptField{"changeFrequency/targetRate", &frequencyChangeParams.targetRate, 1.0,
              static_cast<double>(highestTargetRate)},
    KeptField{"changeFrequency/ratio", &frequencyChangeParams.ratio,
              std::numeric_limits<float>::min(), largestFloat},
    KeptField{"changeFrequency/referenceKey", &frequencyChangeParams.referenceKey, 0,
              listedKeys - 1},
    KeptField{"changeFrequency/referenceOctave", &frequencyChangeParams.referenceOctave, 0,
              listedOctaves - 1},
    KeptField{"changeFrequency/targetKey", &frequencyChangeParams.targetKey, 0, listedKeys - 1},
    KeptField{"changeFrequency/targetOctave", &frequencyChangeParams.targetOctave, 0,
              listedOctaves - 1},
    KeptField{"insertSilence/useTypedLength", &silenceParams.useTypedLength, 0, 1},
    KeptField{"insertSilence/lengthMs", &silenceParams.lengthMs, 0, largestInt32},
    KeptField{"filter/boundChoice", &filterParams.boundChoice, 0, 1},
    KeptField{"filter/method", &filterParams.method, 0, 1},
    KeptField{"filter/maxFrequency", &filterParams.maxFrequency, 1.0, largestFloat, true},
    KeptField{"filter/minFrequency", &filterParams.minFrequency, 1.0, largestFloat, true},
    KeptField{"mix/generalMode", &mixOptions.generalMode, mixRaw, lastMixMode},
    KeptField{"mix/stereoToMonoMode", &mixOptions.stereoToMonoMode, mixRaw, lastMixMode},
    KeptField{"mix/monoToStereoMode", &mixOptions.monoToStereoMode, 0, 1},
    KeptField{"conversion/antiAliasMode", &antiAliasMode, 0, 2},
    KeptField{"units/startupUnit", &startupUnit, 0, lastUnit},
};

// Integer is deduced from the field's pointer, so the same test guards the 8-bit flags and the
// 32-bit values.
template <typename Integer>
void readInteger(SettingsStore& store, const KeptField& kept, Integer* field) {
    const std::optional<std::int64_t> value = store.integer(kept.name);
    // The test comes before the narrowing cast: a stored 300 for an 8-bit flag with range 0 to 1
    // is refused here, where the cast alone would turn it into 44.
    if (value && static_cast<double>(*value) >= kept.lowest &&
        static_cast<double>(*value) <= kept.highest) {
        *field = static_cast<Integer>(*value);
    }
}

// For a filter bound (lowest 1.0, zeroIsNone set) a stored 440.0 and 0.0 are taken, while 0.5 and
// -1.0 leave the field alone.
void readReal(SettingsStore& store, const KeptField& kept, float* field) {
    const std::optional<double> value = store.real(kept.name);
    // Written so that a NaN is refused.
    if (value && ((*value >= kept.lowest && *value <= kept.highest) ||
                  (kept.zeroIsNone && *value == 0.0))) {
        *field = static_cast<float>(*value);
    }
}

void readField(SettingsStore& store, const KeptField& kept) {
    std::visit(
        [&](auto* field) {
            // The choice has to be made at compile time: the lambda is instantiated for each
            // pointer type, and readReal does not accept an integer pointer.
            if constexpr (std::is_same_v<decltype(field), float*>) {
                readReal(store, kept, field);
            } else {
                readInteger(store, kept, field);
            }
        },
        kept.field);
}

// Nothing is checked on the way out; a value outside its range is written all the same and refused
// at the next load.
void writeField(SettingsStore& store, const KeptField& kept) {
    std::visit(
        [&](auto* field) {
            if constexpr (std::is_same_v<decltype(field), float*>) {
                store.setReal(kept.name, static_cast<double>(*field));
            } else {
                store.setInteger(kept.name, *field);
            }
        },
        kept.field);
}

// The window starts in the unit chosen as "Default Unit on Startup".
void showStartupUnit() {
    // The same number serves as the enum value and as the list entry, so displayUnitNames must
    // stay in the order of DisplayUnit. The unit is set before showPositions, which redraws the
    // positions in it.
    displayUnit = static_cast<DisplayUnit>(startupUnit);
    controls().selectItem(control::unitsCombo, startupUnit);
    showPositions();
}

// Must stay below keptFields: objects in one source file that need run-time initialisation get it
// in order of definition, and this one copies its names from there.
const std::array<std::string_view, keptFields.size()> namesInOrder = [] {
    std::array<std::string_view, keptFields.size()> names{};
    for (std::size_t i = 0; i < keptFields.size(); ++i) {
        names[i] = keptFields[i].name;
    }
    return names;
}();

}  // namespace

std::span<const std::string_view> keptSettingNames() { return namesInOrder; }

void loadKeptSettings() {
    SettingsStore* store = installedSettingsStore();
    if (store == nullptr) {
        return;
    }
    for (const KeptField& kept : keptFields) {
        // Each field is judged on its own, so a refused value does not stop the ones after it.
        readField(*store, kept);
    }
    // Runs even if no unit was stored or it was refused; the list then shows the start-up value of
    // startupUnit.
    showStartupUnit();
}

void saveKeptSettings() {
    SettingsStore* store = installedSettingsStore();
    if (store == nullptr) {
        return;
    }
    for (const KeptField& kept : keptFields) {
        writeField(*store, kept);
    }
    // One commit after the loop covers all the fields.
    store->commit();
}

}  // namespace tessarune
