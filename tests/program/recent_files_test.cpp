/*
 * Drives the recent files list through the commands a user gives, such as opening, saving, closing
 * and choosing an entry, and looks at the result in up to three places: recentFiles(), the menu
 * handed to the platform and the numbered settings keys. Opening or saving puts a path at the
 * front; removing or clearing must shorten the list, the menu and the settings alike. The last
 * tests check the label text by itself from a table of cases.
 */
#include "program/recent_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::RecentEntry;

class RecentFiles : public testing::AppTest {
protected:
    // The entries' commands are consecutive and count from zero, whereas labels and settings keys
    // count from one: entry(0) goes with "&1" and "recentFiles/1".
    CommandWord entry(int index) const {
        return command::firstRecentFile + static_cast<CommandWord>(index);
    }
    bool greyed(CommandWord command) const { return platform.greyedMenuItems.contains(command); }
};

TEST_F(RecentFiles, OpenedFilesComeFirstOnceAndTheTenMostRecentStay) {
    // Twelve files against room for ten: take0 and take1 drop off, so the back of the list is
    // paths[2].
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back(openNew("take" + std::to_string(i) + ".wav"));
    }
    ASSERT_EQ(recentFiles().size(), recentFilesLimit);
    EXPECT_EQ(recentFiles().front(), paths[11]);
    EXPECT_EQ(recentFiles().back(), paths[2]);

    // Opening one again moves it to the front; the list never holds it twice.
    openPath(paths[5]);
    EXPECT_EQ(recentFiles().front(), paths[5]);
    EXPECT_EQ(std::count(recentFiles().begin(), recentFiles().end(), paths[5]), 1);
    EXPECT_EQ(recentFiles().size(), recentFilesLimit);

    // An assertion that ends the test here, because the lines below index the menu up to 9.
    ASSERT_EQ(platform.recentMenu.size(), recentFilesLimit);
    EXPECT_EQ(platform.recentMenu[0], (RecentEntry{entry(0), "&1 " + paths[5], true}));
    // Moving paths[5] to the front pushed nothing out: the order is 5, 11, 10, 9, 8, 7, 6, 4, 3,
    // 2, so the tenth entry is still paths[2].
    EXPECT_EQ(platform.recentMenu[9].label, "1&0 " + paths[2]);
    // What the next run reads.
    EXPECT_EQ(platform.settings.text("recentFiles/1"), paths[5]);
    EXPECT_EQ(platform.settings.text("recentFiles/10"), paths[2]);
}

TEST_F(RecentFiles, ARefusedFileIsNotListed) {
    const std::string refused = put("noise.wav", testing::Bytes(100, 0x41));
    platform.answers.push_back(Answer::no);  // should a question come, it declines
    openPath(refused);
    platform.answers.clear();
    EXPECT_TRUE(recentFiles().empty());
    EXPECT_TRUE(platform.recentMenu.empty());
}

TEST_F(RecentFiles, ASavedFileIsListed) {
    openNew("first.wav");
    const std::string copy = directory.file("copy.wav");
    platform.saveResults.push_back(copy);
    run(command::saveAs);
    EXPECT_EQ(recentFiles().front(), copy);
}

TEST_F(RecentFiles, ChoosingAnEntryOpensItAsOpenDoes) {
    const std::string first = openNew("first.wav");
    openNew("second.wav");
    // With both documents closed, the one counted below can only come from the menu entry.
    run(command::close);
    run(command::close);
    ASSERT_EQ(documentTable.documentCount, 0);

    // second.wav was opened last and holds entry 0, so first.wav is entry 1.
    run(entry(1));
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(current().path.data(), first.c_str());
    EXPECT_EQ(recentFiles().front(), first);
}

TEST_F(RecentFiles, AMissingFileIsGreyedAndChoosingItOffersToTakeItOff) {
    const std::string gone = openNew("gone.wav");
    openNew("kept.wav");
    EXPECT_TRUE(greyed(command::removeMissingRecentFiles));
    std::filesystem::remove(gone);
    // The file vanished behind the program's back; showing the list again is what brings the menu
    // up to date with the disk.
    showRecentFiles();
    EXPECT_FALSE(platform.recentMenu[1].available);
    EXPECT_TRUE(platform.recentMenu[0].available);
    EXPECT_FALSE(greyed(command::removeMissingRecentFiles));

    // No keeps it; Yes takes it off.
    platform.answers.push_back(Answer::no);
    run(entry(1));
    EXPECT_EQ(recentFiles().size(), 2u);
    platform.answers.push_back(Answer::yes);
    // The same command still means gone.wav, since answering No left the order alone.
    run(entry(1));
    ASSERT_EQ(recentFiles().size(), 1u);
    EXPECT_EQ(platform.messages.back(),
              testing::question(
                  "The file \"gone.wav\" no longer exists.  Remove it from the recent files?",
                  "Recent Files"));
    // Both documents stay open: taking a path off the list does not close the document that came
    // from it.
    EXPECT_EQ(documentTable.documentCount, 2);
    // The list shrank from two entries to one, so the second key must go too, or the next run
    // would read the path again.
    EXPECT_FALSE(platform.settings.text("recentFiles/2"));
}

TEST_F(RecentFiles, RemoveMissingAndClearTakeEntriesOff) {
    const std::string gone = openNew("gone.wav");
    const std::string kept = openNew("kept.wav");
    std::filesystem::remove(gone);
    // No showRecentFiles comes first here, so the command has to find the missing file itself.
    run(command::removeMissingRecentFiles);
    EXPECT_EQ(recentFiles(), std::vector<std::string>{kept});

    run(command::clearRecentFiles);
    EXPECT_TRUE(recentFiles().empty());
    EXPECT_TRUE(platform.recentMenu.empty());
    EXPECT_TRUE(greyed(command::clearRecentFiles));
    EXPECT_FALSE(platform.settings.text("recentFiles/1"));
}

// Entries 1 and 7 survive. The others are a relative path, a number, a repeat of entry 1, a path
// of 5001 characters and one with a NUL inside.
TEST_F(RecentFiles, TheNextRunReadsOnlyEntriesThatCanNameAFile) {
    platform.settings.setText("recentFiles/1", "/music/take.wav");
    platform.settings.setText("recentFiles/2", "relative.wav");
    platform.settings.setInteger("recentFiles/3", 12);
    platform.settings.setText("recentFiles/4", "/music/take.wav");
    platform.settings.setText("recentFiles/5", "/" + std::string(5000, 'a'));
    // The length is given because the string would otherwise end at the NUL and become the plain
    // absolute path "/nul".
    platform.settings.setText("recentFiles/6", std::string("/nul\0.wav", 9));
    platform.settings.setText("recentFiles/7", "/music/other.wav");
    loadRecentFiles();
    EXPECT_EQ(recentFiles(), (std::vector<std::string>{"/music/take.wav", "/music/other.wav"}));
    // Reading judges the form of a path, not whether the file exists: a missing file stays listed
    // but is marked unavailable.
    EXPECT_FALSE(platform.recentMenu[0].available);
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters and
// digits.
struct LabelCase {
    const char* name;
    std::size_t index;
    std::string path;
    std::string label;
};

class RecentFileLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RecentFileLabel, NumbersTheEntryAndShowsItsPath) {
    EXPECT_EQ(recentFileLabel(GetParam().index, GetParam().path), GetParam().label);
}

// Lengths are in UTF-8 bytes. The long path has 90: the first 24 and the last 45 stay, with three
// dots between. In the last case byte 24 falls inside "é" and the tail would begin inside "ü", so
// 23 and 44 bytes stay. An ampersand in a path is doubled to show as itself, while the single one
// marks the shortcut digit, which for the tenth entry is 0.
INSTANTIATE_TEST_SUITE_P(
    Labels, RecentFileLabel,
    ::testing::Values(
        LabelCase{"first", 0, "/a/take.wav", "&1 /a/take.wav"},
        LabelCase{"tenth", 9, "/a/take.wav", "1&0 /a/take.wav"},
        LabelCase{"ampersand", 1, "/a/rock&roll.wav", "&2 /a/rock&&roll.wav"},
        // A long path keeps its start and its end, never half a character.
        LabelCase{"long", 0, "/home/someone/" + std::string(60, 'x') + "/ünder/take.wav",
                  "&1 /home/someone/xxxxxxxxxx..." + std::string(29, 'x') + "/ünder/take.wav"},
        // Both cuts would fall inside a character: the start ends before it, the end begins
        // after it.
        LabelCase{"longCutInsideCharacters", 0,
                  "/home/someone/" + std::string(9, 'x') + "é" + std::string(40, 'x') + "ü" +
                      std::string(44, 'y'),
                  "&1 /home/someone/xxxxxxxxx..." + std::string(44, 'y')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessarune
