/*
 * Drives the Convert Format dialog with keys in the real window: opens the ramp document, moves
 * the list from 16-bit to 8-bit mono at the same rate, confirms with Enter and checks the
 * converted document.
 */
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "ui/convert_format_dialog.h"

namespace tessarune {
namespace {

class ConvertFormatGui : public testing::EditorFixture {};

TEST_F(ConvertFormatGui, ChoosingEightBitMonoAndPressingEnterConvertsTheDocument) {
    openRamp();  // 44100 Hz, 16-bit mono
    chooseMenuItem("Format", "Convert Format...");
    qt::TemplateDialog& dialog = dialogWindow(dialog::convertFormat);
    ASSERT_TRUE(dialog.isVisible());
    auto* list = qobject_cast<QComboBox*>(
        dialog.childControls().widget(convert_format_dialog::formatList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "44100 Hz, 16-bit Mono");

    list->setFocus();
    // The list opens on the document's own format, two entries below the target.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentText(), "44100 Hz, 8-bit Mono");
    QTest::keyClick(&dialog, Qt::Key_Return);
    testing::settle();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(current().formatIndex, 8);
    EXPECT_EQ(documentTable.currentHeader->bitsPerSample, 8);
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 44100U);
    ASSERT_EQ(current().dataBytes, 2000);
    // The ramp's high bytes, as unsigned 8-bit values.
    for (int i = 0; i < 2000; i += 250) {
        // At frame 250 the sample is 4000, whose high byte 15 gives 143 with the offset.
        EXPECT_EQ(current().samples.data()[i], ((i * 16) >> 8) + 128) << "frame " << i;
    }
    EXPECT_TRUE(current().modified);
}

}  // namespace
}  // namespace tessarune
