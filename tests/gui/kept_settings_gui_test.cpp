// The settings one window keeps are found by the next, in the file under XDG_CONFIG_HOME.
#include <cstdlib>
#include <filesystem>

#include "editor_fixture.h"
#include "effects/echo.h"
#include "ui/units_dialog.h"
#include "view/positions.h"

namespace tessarune {
namespace {

using testing::settle;

class KeptSettingsGui : public testing::EditorFixture {
protected:
    // The window closes as the user closes it; a new editor starts on the same desktop.
    void nextRun() {
        window().close();
        settle();
        ASSERT_TRUE(window().closed());
        editor.reset();
        resetProgramState();
        editor = std::make_unique<qt::Editor>(sound, capture);
        ASSERT_TRUE(editor->start({}));
        settle();
    }
};

TEST_F(KeptSettingsGui, TheNextWindowHasTheSettingsThePlaceAndTheRecentFiles) {
    echoParams.delayMs = 750;
    startupUnit = 2;
    openRamp();
    const std::string opened = directory.file("sound.wav");
    chooseMenuItem("File", "Close");
    window().setGeometry(40, 30, 700, 450);
    settle();
    const QRect place = window().geometry();

    nextRun();
    // In the desktop's usual place, which the fixture put in the test's folder.
    EXPECT_TRUE(std::filesystem::exists(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                        "/tessarune/tessarune.conf"));
    EXPECT_EQ(echoParams.delayMs, 750);
    EXPECT_EQ(displayUnit, DisplayUnit::milliseconds);
    EXPECT_EQ(control<QComboBox>(control::unitsCombo)->currentText(), "Milliseconds");
    EXPECT_EQ(window().geometry(), place);
    chooseMenuItem("File", QString::fromStdString("&1 " + opened));
    EXPECT_STREQ(current().path.data(), opened.c_str());
}

}  // namespace
}  // namespace tessarune
