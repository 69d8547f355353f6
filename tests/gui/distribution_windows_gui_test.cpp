// The Frequency Distribution window as the real widgets show it: a window of its own beside
// the main window, its plot drawn, its lists and pointer answered, and the selection made
// with the mouse followed.
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

#include "gui/editor_fixture.h"
#include "program/frequency_distribution.h"
#include "qt/plot_windows.h"

namespace tessarune::testing {
namespace {

class DistributionWindowsGui : public EditorFixture {
protected:
    qt::PlotWindow* spectrumWindow() { return editor->plotWindows().find(1); }

    static int pixelsOf(const QImage& image, QRgb colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += (image.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(DistributionWindowsGui, TheSpectrumWindowDrawsReadsOutAndFollowsAMouseSelection) {
    openRamp();
    chooseMenuItem("Waveform", "Frequency Distribution...");
    qt::PlotWindow* window = spectrumWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle().toStdString(), "Frequency Distribution - sound.wav (whole document)");
    EXPECT_GT(pixelsOf(window->view().image(), 0xFF0000), 100);
    EXPECT_EQ(window->optionList(0).currentText(), "4096");

    // A move without a button, as the pointer passing over the plot sends it.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 100), window->view().mapToGlobal(QPointF(300, 100)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window->view(), &move);
    settle();
    EXPECT_TRUE(window->readout().text().contains(" Hz")) << window->readout().text().toStdString();

    window->optionList(0).setCurrentIndex(0);
    emit window->optionList(0).activated(0);
    settle();
    EXPECT_EQ(shownSpectrum().fftSize, 256);

    // Followed when the button is let go, not while the selection is dragged.
    QTest::mousePress(&client(), Qt::LeftButton, Qt::NoModifier, {104, inWave});
    QTest::mouseMove(&client(), {404, inWave});
    settle();
    EXPECT_GT(current().selLength, 0);
    EXPECT_EQ(window->windowTitle().toStdString(), "Frequency Distribution - sound.wav (whole document)");
    QTest::mouseRelease(&client(), Qt::LeftButton, Qt::NoModifier, {404, inWave});
    settle();
    EXPECT_EQ(window->windowTitle().toStdString(), "Frequency Distribution - sound.wav (selection)");

    window->close();
    settle();
    EXPECT_FALSE(editor->plotWindows().isShown(1));
}

}  // namespace
}  // namespace tessarune::testing
