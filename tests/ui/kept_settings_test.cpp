/*
 * Checks that dialog settings survive from one run of the program to the next, and that stored
 * values of a wrong kind or range give way to the start-up ones. The tests change the global
 * records, such as echoParams, or write straight into the platform's in-memory store, then go
 * through start-up again with nextRun(). What the records hold is read by saving them into a
 * throwaway store, so that whole maps of values can be compared. Because the records are globals
 * shared by every test, the fixture resets them both before and after each one.
 */
#include "ui/kept_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/dialog_windows.h"
#include "effects/change_frequency.h"
#include "effects/echo.h"
#include "effects/noise_removal.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "support/app_test.h"
#include "ui/dialog_table.h"
#include "ui/main_window_procedure.h"
#include "ui/start_up.h"
#include "ui/units_dialog.h"
#include "view/positions.h"

namespace tessarune {
namespace {

using Values = std::map<std::string, testing::MemorySettingsStore::Value, std::less<>>;

class KeptSettings : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        resetDialogSettings();
        // Taken after the reset and before start(), so it holds the records' own defaults and
        // nothing that an earlier test or a load from the store put there.
        startUpValues = keptValues();
        start();
    }
    void TearDown() override {
        resetDialogSettings();
        AppTest::TearDown();
    }

    void start() {
        // A failure here only leaves start(). When nextRun() made the call, the test body goes on
        // with the failure recorded.
        ASSERT_TRUE(startProgram({}));
        platform.pump();
    }

    // The program ends and starts again on the same desktop: only the store stays.
    void nextRun() {
        resetProgramState();
        resetDialogSettings();
        // The fake platform outlives the program, so the dialogs and controls of the last run are
        // cleared by hand. platform.settings stays untouched, since it is what the next run reads.
        platform.dialogRegistry.clear();
        platform.controlRegistry.clear();
        platform.windowControls.clear();
        start();
    }

    // What the records hold now, as a store would keep them.
    Values keptValues() {
        testing::MemorySettingsStore snapshot;
        // saveKeptSettings() writes to whichever store is installed, so the snapshot takes the
        // platform store's place for that one call. The platform's store must be back before the
        // return, because snapshot ends with this function.
        installSettingsStore(&snapshot);
        saveKeptSettings();
        installSettingsStore(&platform.settings);
        return snapshot.values;
    }

    Values startUpValues;
};

// Every field away from its start-up value, within what its dialog can set.
void changeEveryRecord() {
    volumeParams = {2.5f, 1};
    fadeParams = {0.25f, 0.75f};
    echoParams = {0.3f, 750, 1};
    noiseRemovalParams = {linearTransition, 300};
    vibrateParams.volume = 0.125f;
    vibrateParams.frequency = 12.5f;
    baselineParams = {1, 42};
    frequencyChangeParams = {changeByNotes, 22050.5f, 1.5f, 2, 3, 9, 5};
    silenceParams = {1, 1234};
    filterParams = {1, 1, 5000.25f, 80.5f};
    mixOptions = {0, mixSmart, mixVolumeTweak, 1};
    antiAliasMode = 1;
    startupUnit = 2;
}

TEST_F(KeptSettings, EveryRecordComesBackInTheNextRun) {
    changeEveryRecord();
    const Values changed = keptValues();
    // Every field is kept: none of them still holds its start-up value.
    for (const auto& [name, value] : changed) {
        // at() throws for a name missing from the start-up map, so both snapshots must hold the
        // same names.
        EXPECT_NE(value, startUpValues.at(name)) << name;
    }
    // The close request is what gets the changed records into platform.settings; keptValues()
    // above wrote only to its own snapshot.
    ASSERT_TRUE(mainWindowCloseRequested());

    nextRun();
    EXPECT_EQ(keptValues(), changed);
    // The maps pass through saveKeptSettings() both times, so two fields are also read directly
    // from their records.
    EXPECT_EQ(echoParams.delayMs, 750);
    EXPECT_EQ(filterParams.maxFrequency, 5000.25f);
    // The window starts in the unit kept as "Default Unit on Startup".
    EXPECT_EQ(displayUnit, DisplayUnit::milliseconds);
    EXPECT_EQ(platform.currentItem(control::unitsCombo), 2);
}

// A filter bound left empty is none, and stays none: not the start-up bound.
TEST_F(KeptSettings, AFilterBoundLeftEmptyComesBackEmpty) {
    // The first case leaves maxFrequency at zero, the second the other bound. Zero has to be
    // accepted on loading as "no bound", although 0.5 is refused for filter/minFrequency further
    // down.
    for (const FilterParams bounds : {FilterParams{0, 0, 0.0f, 80.5f},
                                      FilterParams{1, 0, 5000.25f, 0.0f}}) {
        filterParams = bounds;
        ASSERT_TRUE(mainWindowCloseRequested());
        nextRun();
        EXPECT_EQ(filterParams, bounds);
    }
}

TEST_F(KeptSettings, NothingStoredKeepsTheStartUpValues) {
    EXPECT_EQ(keptValues(), startUpValues);
    EXPECT_EQ(displayUnit, DisplayUnit::samples);
}

TEST_F(KeptSettings, ADialogsSettingsAreKeptWhenItCloses) {
    run(command::units);
    platform.dialog(dialog::displayUnits).choose(units_dialog::startupUnitList, 1);
    platform.dialog(dialog::displayUnits).click(okButton);
    platform.pump();
    // The main window has not been asked to close, so the value must have reached the store
    // through the dialog alone.
    EXPECT_EQ(platform.settings.integer("units/startupUnit"), 1);
}

// Whatever a damaged or hand-edited file holds, no field leaves its range.
struct DamagedValue {
    // A label for the test's name in EveryFieldDamaged, but the key of the setting to overwrite in
    // OneFieldOutOfRange.
    const char* name;
    testing::MemorySettingsStore::Value value;
};

class EveryFieldDamaged : public KeptSettings,
                          public ::testing::WithParamInterface<DamagedValue> {};

TEST_P(EveryFieldDamaged, KeepsTheStartUpValues) {
    for (const std::string_view name : keptSettingNames()) {
        platform.settings.values.insert_or_assign(std::string(name), GetParam().value);
    }
    nextRun();
    EXPECT_EQ(keptValues(), startUpValues);
    EXPECT_EQ(displayUnit, DisplayUnit::samples);
}

// Each value is given to all fields alike, so it must be unacceptable to whole-number and real
// fields both. 1e39 is finite as a double but beyond the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Damage, EveryFieldDamaged,
    ::testing::Values(DamagedValue{"text", std::string("loud")},
                      DamagedValue{"bytes", std::vector<std::uint8_t>{1, 2}},
                      DamagedValue{"negative", std::int64_t{-1}},
                      DamagedValue{"negativeReal", -0.5},
                      DamagedValue{"huge", 1e39},
                      DamagedValue{"notANumber", std::nan("")},
                      DamagedValue{"infinity", std::numeric_limits<double>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

// Values of the right kind just beyond what the dialog could have set.
class OneFieldOutOfRange : public KeptSettings,
                           public ::testing::WithParamInterface<DamagedValue> {};

TEST_P(OneFieldOutOfRange, KeepsItsStartUpValue) {
    platform.settings.values.insert_or_assign(GetParam().name, GetParam().value);
    nextRun();
    EXPECT_EQ(keptValues(), startUpValues);
}

// The delay 2147483648 is one more than a signed 32-bit integer holds, so it must be refused and
// not wrapped to a negative number. Likewise 2.5 must not be cut down to a whole length.
INSTANTIATE_TEST_SUITE_P(
    Fields, OneFieldOutOfRange,
    ::testing::Values(
        DamagedValue{"echo/linearDecay", std::int64_t{2}},
        DamagedValue{"echo/repeatVolume", 1.01},
        DamagedValue{"echo/delayMs", std::int64_t{2147483648}},
        DamagedValue{"baseline/value", std::numeric_limits<std::int64_t>::max()},
        DamagedValue{"insertSilence/lengthMs", 2.5},
        DamagedValue{"fade/endVolume", 1.5},
        DamagedValue{"noiseRemoval/transition", std::int64_t{3}},
        DamagedValue{"vibrate/frequency", 0.0},
        DamagedValue{"changeFrequency/mode", std::int64_t{3}},
        DamagedValue{"changeFrequency/targetRate", 0.5},
        DamagedValue{"changeFrequency/ratio", 0.0},
        DamagedValue{"changeFrequency/targetKey", std::int64_t{12}},
        DamagedValue{"changeFrequency/referenceOctave", std::int64_t{9}},
        DamagedValue{"filter/minFrequency", 0.5},
        DamagedValue{"mix/generalMode", std::int64_t{4}},
        DamagedValue{"mix/monoToStereoMode", std::int64_t{2}},
        DamagedValue{"conversion/antiAliasMode", std::int64_t{3}},
        DamagedValue{"units/startupUnit", std::int64_t{99}},
        DamagedValue{"volume/factor", -1.0}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so "echo/delayMs"
        // becomes "echo_delayMs".
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    });

}  // namespace
}  // namespace tessarune
