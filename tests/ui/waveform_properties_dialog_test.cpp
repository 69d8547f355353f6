// Waveform Properties through W: the figures of the selection or of the whole document, as
// the dialog lists them, compared with values worked out here from the samples.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/document_table.h"
#include "document/messages.h"
#include "formats/attribute_block.h"
#include "formats/info_tags.h"
#include "program/waveform_properties.h"
#include "ui/dialog_test.h"
#include "support/wav_bytes.h"
#include "ui/waveform_properties_dialog.h"

namespace tessarune {
namespace {

using testing::Bytes;

class WaveformProperties : public testing::DialogTest {
protected:
    testing::HeadlessDialog& properties() { return platform.dialog(dialog::waveformProperties); }
    testing::HeadlessControl& tagBox(std::size_t index) {
        return properties().controlRegistry[waveform_properties_dialog::firstTagBox +
                                            static_cast<ControlId>(index)];
    }
    std::vector<std::string> shownLines() {
        return platform.dialog(dialog::waveformProperties)
            .controlRegistry[waveform_properties_dialog::propertiesList]
            .items;
    }
};

void putSample16(Bytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::string decibels(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(fraction));
    return text;
}

// The number after "name: " on the line that starts with it.
double figureOn(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines) {
        if (line.starts_with(name + ": ")) {
            return std::stod(line.substr(name.size() + 2));
        }
    }
    ADD_FAILURE() << "no line " << name;
    return 0.0;
}

// A full-scale square on the left (50 frames at the highest value, 50 at the lowest), silence
// on the right: the left peaks at 0 dBFS, its RMS is that of the two values, all of it is
// clipped; the right channel has no levels at all.
TEST_F(WaveformProperties, ListsTheFiguresOfAFullScaleSquareAndOfSilence) {
    constexpr int frames = 44100;
    Bytes samples;
    double sumOfSquares = 0.0;
    double sum = 0.0;
    for (int i = 0; i < frames; ++i) {
        const int value = (i / 50) % 2 == 0 ? 32767 : -32768;
        putSample16(samples, value);
        putSample16(samples, 0);
        sumOfSquares += static_cast<double>(value) * value;
        sum += value;
    }
    openWav("square.wav", 2, 16, 44100, samples);
    run(command::waveformProperties);

    ASSERT_TRUE(platform.dialog(dialog::waveformProperties).shown);
    EXPECT_FALSE(platform.windowEnabled);
    const std::vector<std::string> lines = shownLines();
    char dc[32];
    std::snprintf(dc, sizeof dc, "%.6f", sum / frames / 32768.0);
    const std::vector<std::string> expected{
        "Measured: whole document",
        "Format: 44100 Hz, 16-bit, Stereo",
        "Length: 44100 frames (0:00:01.000)",
        "Data: 176400 bytes",
        "Left peak: 32768 (0.00 dBFS)",
        "Left RMS: " + decibels(std::sqrt(sumOfSquares / frames) / 32768.0),
        std::string("Left DC offset: ") + dc,
        "Left clipped samples: 44100",
        "Right peak: 0 (—)",
        "Right RMS: —",
        "Right DC offset: 0.000000",
        "Right clipped samples: 0",
    };
    ASSERT_GE(lines.size(), expected.size() + 3);
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 12), expected);
    // A square overshoots between its samples; its loudness is that of the left alone.
    EXPECT_TRUE(lines[12].starts_with("Integrated loudness: ") && lines[12].ends_with(" LUFS"));
    EXPECT_GT(figureOn(lines, "True peak"), 0.0);
    EXPECT_EQ(lines.size(), 15U) << "no stored attributes";

    platform.delivered.clear();
    press(dialog::waveformProperties, okButton);
    EXPECT_FALSE(platform.dialog(dialog::waveformProperties).shown);
    EXPECT_TRUE(platform.windowEnabled);
    EXPECT_EQ(refreshesDelivered(), 0);
}

// The broadcast reference: a 1 kHz sine at -23 dBFS in both channels reads -23.0 LUFS.
TEST_F(WaveformProperties, AReferenceSineReadsItsLoudness) {
    constexpr int rate = 48000;
    const double amplitude = std::pow(10.0, -23.0 / 20.0) * 32767.0;
    Bytes samples;
    for (int i = 0; i < 3 * rate; ++i) {
        const int value =
            static_cast<int>(std::lround(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / rate)));
        putSample16(samples, value);
        putSample16(samples, value);
    }
    openWav("sine.wav", 2, 16, rate, samples);
    run(command::waveformProperties);
    const std::vector<std::string> lines = shownLines();
    EXPECT_NEAR(figureOn(lines, "Integrated loudness"), -23.0, 0.1);
    EXPECT_NEAR(figureOn(lines, "Left RMS"), -23.0 - 3.01, 0.02);
    EXPECT_NEAR(figureOn(lines, "True peak"), -23.0, 0.1);
}

// Half a second of a steady quarter-scale value, then half a second of silence: the whole
// document and a selection of the silence give their own figures.
TEST_F(WaveformProperties, MeasuresTheSelectionOrTheWholeDocument) {
    Bytes samples;
    for (int i = 0; i < 8000; ++i) {
        putSample16(samples, i < 4000 ? 8192 : 0);
    }
    AttributeBlock stored = attributeTemplate;
    stored.peakLevel = 8192;
    stored.topFrequency = 1234;
    const std::string path = put("steps.wav", testing::canonicalWav(1, 16, 8000, samples, &stored));
    openPath(path);

    run(command::waveformProperties);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{
                                "Measured: whole document",
                                "Format: 8000 Hz, 16-bit, Mono",
                                "Length: 8000 frames (0:00:01.000)",
                                "Data: 16000 bytes",
                                "Channel peak: 8192 (" + decibels(0.25) + ")",
                                "Channel RMS: " + decibels(0.25 * std::sqrt(0.5)),
                                "Channel DC offset: 0.125000",
                                "Channel clipped samples: 0",
                                shownLines()[8],
                                shownLines()[9],
                                shownLines()[10],
                                "Stored attributes: baseline 32768, peak level 8192, "
                                "top frequency 1234 Hz",
                            }));
    press(dialog::waveformProperties, okButton);

    selectFrames(4000, 4000);
    run(command::waveformProperties);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{
                                "Measured: selection",
                                "Format: 8000 Hz, 16-bit, Mono",
                                "Length: 4000 frames (0:00:00.500)",
                                "Data: 8000 bytes",
                                "Channel peak: 0 (—)",
                                "Channel RMS: —",
                                "Channel DC offset: 0.000000",
                                "Channel clipped samples: 0",
                                "Integrated loudness: —",
                                "Loudness range: —",
                                "True peak: —",
                                "Stored attributes: baseline 32768, peak level 8192, "
                                "top frequency 1234 Hz",
                            }));
}

// Long material shows its progress with Cancel; cancelled, nothing is shown, and the next
// run measures afresh.
TEST_F(WaveformProperties, ACancelledMeasurementShowsNothing) {
    openWav("long.wav", 2, 16, 44100, Bytes(3 << 20, 0));
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    run(command::waveformProperties);
    EXPECT_FALSE(platform.dialog(dialog::waveformProperties).shown);
    EXPECT_TRUE(platform.windowEnabled);
    ASSERT_EQ(platform.progress.size(), 1U);
    EXPECT_EQ(platform.progress[0].name, "Waveform Properties");
    EXPECT_TRUE(platform.progress[0].cancellable);
    EXPECT_TRUE(platform.progress[0].closed);

    platform.cancelAtUpdate = 0;
    run(command::waveformProperties);
    ASSERT_TRUE(platform.dialog(dialog::waveformProperties).shown);
    EXPECT_EQ(shownLines()[3], "Data: 3145728 bytes");
}

// A file with tags between other chunks, one of them after the data.
Bytes taggedFile(const Bytes& infoList) {
    return testing::WavBytes()
        .chunk("fmt ", testing::formatBody({1, 1, 11025, 8, {}, 0}))
        .chunk("bext", Bytes{1, 2, 3})
        .chunk("LIST", infoList)
        .chunk("data", Bytes(101, 0x80))
        .chunk("junk", Bytes{9, 8, 7})
        .finish();
}

const Bytes storedTags =
    testing::infoListBody({{"INAM", "Song"}, {"ISFT", "Rec 1.0"}, {"IART", "Band"}});

// OK with a changed tag gives the document the tags as one edit; the save writes them, and
// everything else in the file stays as it was; undo brings the old tags back.
TEST_F(WaveformProperties, OkWithChangedTagsKeepsThemAndTheSaveWritesThem) {
    const std::string path = put("tagged.wav", taggedFile(storedTags));
    openPath(path);
    run(command::waveformProperties);
    const std::vector<std::string> shown{"Song", "Band", "", "", "", ""};
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        EXPECT_EQ(tagBox(k).text, shown[k]);
        EXPECT_TRUE(tagBox(k).enabled);
    }
    EXPECT_EQ(properties().controlRegistry[waveform_properties_dialog::tagNote].text, "");

    properties().type(waveform_properties_dialog::firstTagBox, "");
    properties().type(waveform_properties_dialog::firstTagBox + 4, "Rock");
    press(dialog::waveformProperties, okButton);
    EXPECT_FALSE(properties().shown);
    EXPECT_TRUE(documentTable.currentDocument->modified);

    run(command::save);
    const Bytes expected = taggedFile(
        testing::infoListBody({{"ISFT", "Rec 1.0"}, {"IART", "Band"}, {"IGNR", "Rock"}}));
    EXPECT_EQ(testing::readFileBytes(path), expected);

    run(command::undo);
    EXPECT_EQ(readInfoTags(documentTable.currentDocument->keptChunks).tags,
              (InfoTags{"Song", "Band", "", "", "", ""}));
    run(command::redo);
    EXPECT_EQ(readInfoTags(documentTable.currentDocument->keptChunks).tags,
              (InfoTags{"", "Band", "", "", "Rock", ""}));
}

// OK without a change, or Cancel after one, leaves the document as it was.
TEST_F(WaveformProperties, OkWithoutAChangeOrCancelChangesNothing) {
    openPath(put("tagged.wav", taggedFile(storedTags)));
    for (const ControlId button : {okButton, cancelButton}) {
        run(command::waveformProperties);
        if (button == cancelButton) {
            properties().type(waveform_properties_dialog::firstTagBox, "Other");
        }
        press(dialog::waveformProperties, button);
        EXPECT_FALSE(documentTable.currentDocument->modified);
    }
}

// A damaged list is shown as stored, read-only, with a note; OK leaves it alone.
TEST_F(WaveformProperties, ADamagedTagListIsShownReadOnly) {
    Bytes damaged = storedTags;
    damaged.resize(damaged.size() - 3);
    openPath(put("damaged.wav", taggedFile(damaged)));
    run(command::waveformProperties);
    EXPECT_EQ(tagBox(0).text, "Song");
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        EXPECT_FALSE(tagBox(k).enabled);
    }
    EXPECT_EQ(properties().controlRegistry[waveform_properties_dialog::tagNote].text,
              messages::damagedTags);
    press(dialog::waveformProperties, okButton);
    EXPECT_FALSE(documentTable.currentDocument->modified);
}

// Too long a tag is refused with a message, and the dialog stays open as it is.
TEST_F(WaveformProperties, TooLongATagIsRefused) {
    openPath(put("tagged.wav", taggedFile(storedTags)));
    run(command::waveformProperties);
    properties().type(waveform_properties_dialog::firstTagBox + 5,
                      std::string(maxInfoTagBytes + 1, 'x'));
    press(dialog::waveformProperties, okButton);
    ASSERT_EQ(platform.messages.size(), 1U);
    EXPECT_EQ(platform.messages[0].text, messages::tagTooLong);
    EXPECT_TRUE(properties().shown);
    EXPECT_FALSE(documentTable.currentDocument->modified);
}

// Without a document W does nothing.
TEST_F(WaveformProperties, WithoutADocumentNothingOpens) {
    run(command::waveformProperties);
    EXPECT_FALSE(platform.dialog(dialog::waveformProperties).shown);
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace tessarune
