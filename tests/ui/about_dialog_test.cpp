/*
 * Checks the about dialog against its resource layout and checks how it closes. The first test
 * looks controls up by kind in the layout that the headless platform holds for dialog 426; the
 * second opens the dialog by its command and presses OK.
 */
#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dialog_test.h"

namespace tessarune {
namespace {

class AboutDialog : public testing::DialogTest {};

TEST_F(AboutDialog, ShowsTheIconTheVersionAndOk) {
    const std::vector<ControlTemplate>& layout = platform.dialog(426).layout;
    // Finds the first control of a kind, or the layout's end if there is none, which is why each
    // result is asserted before it is dereferenced.
    const auto has = [&](ControlKind kind) {
        return std::find_if(layout.begin(), layout.end(),
                            [&](const ControlTemplate& control) { return control.kind == kind; });
    };
    const auto icon = has(ControlKind::icon);
    ASSERT_NE(icon, layout.end());
    EXPECT_EQ(icon->icon, 300);
    const auto version = has(ControlKind::label);
    ASSERT_NE(version, layout.end());
    EXPECT_EQ(version->text, "Tessarune v. 0.9");
    EXPECT_EQ((Rect{version->x, version->y, version->width, version->height}),
              (Rect{60, 7, 66, 8}));
    const auto ok = has(ControlKind::defaultButton);
    ASSERT_NE(ok, layout.end());
    EXPECT_EQ(ok->id, 1);
    EXPECT_EQ((Rect{ok->x, ok->y, ok->width, ok->height}), (Rect{53, 50, 50, 14}));
    EXPECT_EQ(aboutDialogTemplate.width, 156);
    EXPECT_EQ(aboutDialogTemplate.height, 71);
}

TEST_F(AboutDialog, OkClosesItAsEscDoes) {
    run(command::about);
    // Forgets what opening the dialog delivered, so that the count below covers the closing alone.
    platform.delivered.clear();
    press(426, 1);
    EXPECT_FALSE(platform.dialog(426).shown);
    EXPECT_TRUE(platform.windowEnabled);
    EXPECT_EQ(refreshesDelivered(), 1);
}

}  // namespace
}  // namespace tessarune
