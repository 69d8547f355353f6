#include "program/crash_recovery.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "document/messages.h"
#include "editing/clipboard.h"
#include "editing/marker_edits.h"
#include "editing/tag_edits.h"
#include "editing/undo_journal.h"
#include "effects/echo.h"
#include "effects/vibrate.h"
#include "effects/volume_params.h"
#include "effects/waveform_generator.h"
#include "formats/info_tags.h"
#include "formats/mixing.h"
#include "program/document_lifecycle.h"
#include "program/edit_reports.h"
#include "support/app_test.h"
#include "support/sound_files.h"

namespace tessarune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Format;
using testing::formatOf;
using testing::question;
using testing::ShownMessage;
using testing::warning;

// What a recovered document must hold: its name, samples, format and markers.
struct DocumentState {
    Bytes samples;
    Format format;
    std::vector<std::pair<std::uint32_t, std::int32_t>> markers;
    std::vector<std::string> labels;
    InfoTags tags;

    bool operator==(const DocumentState&) const = default;
};

using ModifiedDocuments = std::map<std::string, DocumentState>;

// The open documents with unsaved changes, by path.
ModifiedDocuments modifiedDocuments() {
    ModifiedDocuments found;
    for (int i = 0; i < documentTable.documentCount; ++i) {
        const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(i)];
        if (!document.modified) {
            continue;
        }
        DocumentState state;
        state.samples.assign(document.samples.data(), document.samples.data() + document.dataBytes);
        state.format = formatOf(documentTable.headers[static_cast<std::size_t>(i)]);
        for (const CueMarker& marker : document.markers) {
            state.markers.emplace_back(marker.id, marker.frame);
            state.labels.push_back(marker.label);
        }
        state.tags = readInfoTags(document.keptChunks).tags;
        found[document.path.data()] = std::move(state);
    }
    return found;
}

std::string journalFolder() { return recoveryFolder(); }

std::vector<std::string> journalFiles() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(journalFolder(), error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A child editor, forked, that runs work with a journal of its own and talks to its parent
// one byte at a time: the child reports, the parent lets it go on.
class ChildEditor {
  public:
    explicit ChildEditor(const std::function<void(ChildEditor&)>& work) {
        if (::pipe(toChild_) != 0 || ::pipe(fromChild_) != 0) {
            throw std::runtime_error("no pipes");
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            throw std::runtime_error("no fork");
        }
        if (pid_ == 0) {
            resetProgramState();
            startRecoveryJournal();
            work(*this);
            ::_exit(0);
        }
    }
    ~ChildEditor() {
        kill();
        for (const int descriptor : {toChild_[0], toChild_[1], fromChild_[0], fromChild_[1]}) {
            ::close(descriptor);
        }
    }
    ChildEditor(const ChildEditor&) = delete;
    ChildEditor& operator=(const ChildEditor&) = delete;

    // In the child: tells the parent, then waits until it says go on; ends if the parent is gone.
    void reportAndWait() {
        char byte = 1;
        if (::write(fromChild_[1], &byte, 1) != 1 || ::read(toChild_[0], &byte, 1) != 1) {
            ::_exit(2);
        }
    }
    // In the parent.
    bool awaitReport() {
        char byte = 0;
        return ::read(fromChild_[0], &byte, 1) == 1;
    }
    bool letGoOn() {
        const char byte = 1;
        return ::write(toChild_[1], &byte, 1) == 1;
    }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

  private:
    int toChild_[2]{-1, -1};
    int fromChild_[2]{-1, -1};
    pid_t pid_ = 0;
};

class CrashRecovery : public testing::AppTest {
  protected:
    // Runs work in a child with a journal of its own and kills it there: the crash.
    static void crashAfter(const std::function<void()>& work) {
        ChildEditor child([&](ChildEditor& self) {
            work();
            self.reportAndWait();
        });
        ASSERT_TRUE(child.awaitReport());
        child.kill();
    }

    // The next start: the table as a fresh editor has it, then the offer.
    void startAgain(std::vector<Answer> answers) {
        resetProgramState();
        platform.messages.clear();
        for (const Answer answer : answers) {
            platform.answers.push_back(answer);
        }
        startRecoveryJournal();
        offerRecovery();
        platform.pump();
        EXPECT_TRUE(platform.answers.empty());
    }

    // 300 frames of 16-bit stereo with points 1 and 2, labelled.
    std::string putMarked(const std::string& name) {
        Bytes samples(1200);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        return put(name, testing::WavBytes()
                             .chunk("fmt ", testing::formatBody({1, 2, 22050, 16, {}, 0}))
                             .chunk("cue ", testing::cueChunkBody({{1, 20}, {2, 250}}))
                             .chunk("data", samples)
                             .chunk("LIST", testing::labelListBody(
                                                {{"labl", 1, "in"}, {"labl", 2, "out"}}))
                             .finish());
    }

    // Runs steps on the files putFiles writes, crashes, recovers, and compares with the same
    // steps run again without a journal on the same files; the recovered documents come back.
    ModifiedDocuments expectRecovered(const std::function<void()>& putFiles,
                                      const std::function<void()>& steps) {
        putFiles();
        crashAfter(steps);
        startAgain({Answer::yes});
        const ModifiedDocuments recovered = modifiedDocuments();
        resetProgramState();
        putFiles();
        steps();
        const ModifiedDocuments expected = modifiedDocuments();
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(recovered, expected);
        return recovered;
    }

    static std::string recoverQuestion(const std::vector<std::string>& names) {
        std::string text = "Tessarune did not close properly. Recover the unsaved changes of " +
                           (names.size() == 1 ? std::string("1 sound")
                                              : std::to_string(names.size()) + " sounds") +
                           "?\n";
        for (const std::string& name : names) {
            text += "\n" + name;
        }
        return text;
    }
};

TEST_F(CrashRecovery, RecoversTheUnsavedChangesOfEveryDocumentAfterAKill) {
    const auto putFiles = [&] {
        putMarked("marked.wav");
        put("plain.wav", testing::canonicalWav(1, 8, 11025, Bytes(500, 0x90)));
    };
    const auto steps = [&] {
        openPath(directory.file("marked.wav"));
        selectFrames(10, 30);
        run(command::copy);
        run(command::deleteSelection);
        selectFrames(100, 0);
        run(command::paste);
        run(command::convertToMono);
        run(command::undo);
        run(command::undo);
        run(command::redo);
        openPath(directory.file("plain.wav"));  // opened, never changed: nothing to recover
        newDocument(2);
        run(command::paste);  // the clipboard converted to 8-bit stereo
        run(command::reverse);
        selectFrames(0, 20);
        run(command::pasteSubtract);
    };
    putFiles();
    crashAfter(steps);
    startAgain({Answer::yes});
    EXPECT_EQ(platform.messages,
              std::vector{question(recoverQuestion({"marked.wav", "Untitled1"}),
                                   messages::recoverCaption)});
    EXPECT_EQ(documentTable.documentCount, 2);
    // New's next name follows the recovered one's, and Undo goes on working after recovery.
    newDocument(-1);
    EXPECT_STREQ(current().path.data(), "Untitled2");
    selectDocument(0);
    run(command::undo);
    EXPECT_EQ(current().dataBytes, 1200 - 30 * 4);
    resetProgramState();

    const ModifiedDocuments recovered = expectRecovered(putFiles, steps);
    EXPECT_EQ(recovered.size(), 2u);
}

// No at the offer asks whether to discard: No there recovers after all, Yes discards.
TEST_F(CrashRecovery, DiscardIsAskedOnceMoreAndForgetsTheChanges) {
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discarded" : "kept");
        const std::string path = putMarked("kept.wav");
        crashAfter([&] {
            openPath(path);
            run(command::invert);
        });
        startAgain({Answer::no, discard ? Answer::yes : Answer::no});
        EXPECT_EQ(platform.messages.size(), 2u);
        EXPECT_EQ(documentTable.documentCount, discard ? 0 : 1);
        startAgain({});
        EXPECT_TRUE(platform.messages.empty());
        resetProgramState();
    }
}

TEST_F(CrashRecovery, ADocumentThatCannotBeRecoveredIsReportedAndTheOthersOpen) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> harm;
        std::string_view reason;
    };
    const Case cases[] = {
        {"its file changed",
         [](const std::string& path) {
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
             testing::writeFileBytes(path, testing::canonicalWav(1, 8, 11025, Bytes(7, 1)));
         },
         messages::cannotRecoverChangedFile},
        {"its file is gone", [](const std::string& path) { fs::remove(path); },
         messages::cannotRecoverMissingFile},
        {"a pasted clipboard's bytes are gone",
         [](const std::string&) {
             for (const fs::directory_entry& entry : fs::recursive_directory_iterator(recoveryFolder())) {
                 if (entry.path().extension() == ".clip") {
                     fs::remove(entry.path());
                 }
             }
         },
         messages::cannotRecoverDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string harmed = putMarked("harmed.wav");
        const std::string other = putMarked("other.wav");
        crashAfter([&] {
            openPath(harmed);
            selectFrames(0, 10);
            run(command::copy);
            run(command::paste);
            openPath(other);
            run(command::invert);
        });
        c.harm(harmed);
        startAgain({Answer::yes});
        ASSERT_EQ(platform.messages.size(), 2u);
        EXPECT_EQ(platform.messages[1],
                  warning("harmed.wav " + std::string(c.reason), messages::recoverCaption));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_STREQ(fileNameOfPath(current().path.data()), "other.wav");
        EXPECT_TRUE(current().modified);
        resetProgramState();
    }
}

TEST_F(CrashRecovery, ADamagedJournalIsReportedAndTheStartGoesOn) {
    const std::string path = putMarked("damaged.wav");
    crashAfter([&] {
        openPath(path);
        run(command::invert);
    });
    for (const std::string& name : journalFiles()) {
        if (name.ends_with(".db")) {
            testing::writeFileBytes(journalFolder() + "/" + name, Bytes(4096, 0x5A));
            fs::remove(journalFolder() + "/" + name + "-wal");
        }
    }
    startAgain({});
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::recoveryDamaged, messages::recoverCaption)});
    EXPECT_EQ(documentTable.documentCount, 0);
    // Given up, it is not offered again.
    startAgain({});
    EXPECT_TRUE(platform.messages.empty());
}

// Another editor that runs keeps its journal: its lock is held.
TEST_F(CrashRecovery, TheJournalOfARunningEditorIsNeverTaken) {
    const std::string path = putMarked("running.wav");
    ChildEditor child([&](ChildEditor& self) {
        openPath(path);
        run(command::invert);
        self.reportAndWait();
    });
    ASSERT_TRUE(child.awaitReport());
    startAgain({});
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(documentTable.documentCount, 0);
    resetProgramState();
    child.kill();
    // Ended without cleaning up, it is now a journal left behind.
    startAgain({Answer::yes});
    EXPECT_EQ(documentTable.documentCount, 1);
}

TEST_F(CrashRecovery, SaveCloseAndACleanEndLeaveNothingToRecover) {
    const std::string saved = putMarked("saved.wav");
    const std::string closed = putMarked("closed.wav");
    crashAfter([&] {
        openPath(saved);
        run(command::invert);
        run(command::save);
        openPath(closed);
        run(command::invert);
        platform.answers.push_back(Answer::no);
        run(command::close);
        newDocument(0);
        run(command::paste);  // an empty clipboard: nothing done
    });
    startAgain({});
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(documentTable.documentCount, 0);

    openPath(saved);
    run(command::invert);
    endRecoveryJournal();
    EXPECT_TRUE(journalFiles().empty());
}

// Marker edits are repeated from their requests, labels included, and so are their undos.
TEST_F(CrashRecovery, MarkerEditsAreRecoveredWithTheirLabels) {
    const auto putFile = [&] { putMarked("marked.wav"); };
    expectRecovered(putFile, [&] {
        openPath(directory.file("marked.wav"));
        selectFrames(100, 0);
        run(command::addMarker);
        reportEdit(renameMarker(documentTable.currentIndex, 1, "Intro, renamed"));
        reportEdit(moveMarker(documentTable.currentIndex, 2, 280));
        reportEdit(deleteMarker(documentTable.currentIndex, 3));
        run(command::undo);
        reportEdit(addMarker(documentTable.currentIndex, 5, "early"));
    });
}

// Tag edits are repeated from their requests, texts included, and so are their undos; an
// effect between them keeps the tags.
TEST_F(CrashRecovery, TagEditsAreRecovered) {
    const auto putFile = [&] { putMarked("marked.wav"); };
    expectRecovered(putFile, [&] {
        openPath(directory.file("marked.wav"));
        reportEdit(editTags(documentTable.currentIndex, {"Song", "Band", "", "", "", ""}));
        run(command::invert);
        reportEdit(editTags(documentTable.currentIndex, {"Song: 2", "", "LP", "2024", "", "a\nb"}));
        reportEdit(editTags(documentTable.currentIndex, {"Gone", "", "", "", "", ""}));
        run(command::undo);
        EXPECT_EQ(readInfoTags(documentTable.currentDocument->keptChunks).tags[2], "LP");
    });
}

// Undo past a save reaches an edit that the saved file cannot give again; the journal then
// keeps what the document holds, and so does a save to a kind that holds less than WAV.
TEST_F(CrashRecovery, UndoPastASaveAndASaveToAnotherKindAreRecovered) {
    const auto putFile = [&] { putMarked("undone.wav"); };
    expectRecovered(putFile, [&] {
        openPath(directory.file("undone.wav"));
        selectFrames(5, 40);
        run(command::deleteSelection);
        run(command::save);
        run(command::undo);
        run(command::reverse);
        run(command::undo);
        run(command::redo);
    });
    resetProgramState();
    expectRecovered(putFile, [&] {
        openPath(directory.file("undone.wav"));
        run(command::invert);
        platform.saveResults.push_back(directory.file("undone.flac"));
        run(command::saveAs);
        run(command::reverse);
    });
}

// A decoded file comes back decoded from its source, with what the editor knows of it.
TEST_F(CrashRecovery, ADecodedDocumentIsRecoveredFromItsSource) {
    const std::string path = directory.file("take.flac");
    const auto putFile = [&] {
        std::vector<int> values(2000);
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<int>(i * 4099 % 16'000'000) - 8'000'000;
        }
        testing::writeIntegerSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 24, values);
    };
    expectRecovered(putFile, [&] {
        openPath(path);
        selectFrames(100, 50);
        run(command::deleteSelection);
        run(command::convertToMono);
    });
    EXPECT_TRUE(current().decodedSource);
    EXPECT_STREQ(current().finerSource.data(), "24-bit");
}

// A journal that can no longer be written says so once and ends; the edit itself is done.
TEST_F(CrashRecovery, AJournalThatFailsTurnsRecoveryOffAndTheEditGoesOn) {
    startRecoveryJournal();
    openWav("paste.wav", 1, 8, 11025, Bytes(100, 0x80));
    selectFrames(0, 10);
    run(command::copy);
    for (const fs::directory_entry& entry : fs::directory_iterator(journalFolder())) {
        if (entry.path().extension() == ".d") {
            fs::remove_all(entry.path());
        }
    }
    platform.messages.clear();
    run(command::paste);
    EXPECT_EQ(current().dataBytes, 100);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.starts_with(messages::recoveryOff));
    EXPECT_FALSE(recoveryJournalRunning());
    EXPECT_TRUE(journalFiles().empty());
    run(command::paste);
    EXPECT_EQ(platform.messages.size(), 1u);
}

// Vibrate from another document reads samples that no step of this one holds.
TEST_F(CrashRecovery, VibrateFromAnotherDocumentIsRecovered) {
    const auto putFiles = [&] {
        putMarked("target.wav");
        put("source.wav", testing::canonicalWav(2, 16, 22050, Bytes(1200, 0x7F)));
    };
    // The source is only opened: it is not recovered, so no document of the new editor holds it.
    expectRecovered(putFiles, [&] {
        openPath(directory.file("source.wav"));
        openPath(directory.file("target.wav"));
        const VibrateParams vibrate{0.7f, 0, 35.0f};  // the source is document 0
        reportEdit(runEffect(documentTable.currentIndex, opVibrate, toParameters(vibrate),
                             toParameters(vibrate)));
        run(command::undo);
        run(command::redo);
    });
}

// A recovered document is kept by the new editor's journal as the edited document it is, so
// that a second crash loses nothing either: here one that begins again from a snapshot.
TEST_F(CrashRecovery, ARecoveredDocumentSurvivesTheNextCrashToo) {
    const auto putFiles = [&] {
        putMarked("target.wav");
        put("source.wav", testing::canonicalWav(2, 16, 22050, Bytes(1200, 0x7F)));
    };
    const auto steps = [&] {
        openPath(directory.file("source.wav"));
        openPath(directory.file("target.wav"));
        const VibrateParams vibrate{0.7f, 0, 35.0f};
        reportEdit(runEffect(documentTable.currentIndex, opVibrate, toParameters(vibrate),
                             toParameters(vibrate)));
    };
    putFiles();
    crashAfter(steps);
    crashAfter([&] {
        platform.answers.push_back(Answer::yes);
        offerRecovery();
        platform.pump();
    });
    startAgain({Answer::yes});
    const ModifiedDocuments recovered = modifiedDocuments();
    resetProgramState();
    putFiles();
    steps();
    EXPECT_EQ(recovered, modifiedDocuments());
    EXPECT_EQ(recovered.size(), 1u);
}

// The waveform's settings fill both parameter blocks, and its mix mode is in the second.
TEST_F(CrashRecovery, TheWaveformEffectsAreRecoveredFromBothParameterBlocks) {
    const auto putFiles = [&] { putMarked("target.wav"); };
    expectRecovered(putFiles, [&] {
        openPath(directory.file("target.wav"));
        WaveformParams params;
        params.shape = WaveShape::pinkNoise;
        params.amplitude = 0.8f;
        params.seed = 4242;
        params.mixMode = mixSmart;
        const auto run = [&](std::int8_t opcode) {
            const auto [first, second] = toParameters(params);
            reportEdit(runEffect(documentTable.currentIndex, opcode, first, second));
        };
        selectFrames(20, 200);
        run(opMixWaveform);
        params.shape = WaveShape::square;
        params.sweep = WaveSweep::exponential;
        params.frequency = 300.0f;
        params.endFrequency = 2000.0f;
        params.phaseDegrees = 123.0f;
        params.dutyHundredths = 1700;
        params.depthHundredths = 4500;
        selectFrames(0, 300);
        run(opModulate);
        params.mixMode = mixVolumeTweak;
        selectFrames(50, 100);
        run(opSubtractWaveform);
    });
}

// ---- The crash harness ----------------------------------------------------------------------

struct HarnessFile {
    std::string name;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    std::size_t frames;
    bool marked;
};

constexpr std::array harnessFiles{
    HarnessFile{"a.wav", 1, 8, 11025, 700, true},
    HarnessFile{"b.wav", 2, 16, 22050, 500, true},
    HarnessFile{"c.wav", 1, 16, 44100, 400, false},
    HarnessFile{"d.wav", 2, 8, 8000, 300, false},
};

class CrashHarness : public CrashRecovery {
  protected:
    // The files every run starts from, as they were; what saves wrote goes.
    void putHarnessFiles(std::uint32_t seed) {
        for (const fs::directory_entry& entry : fs::directory_iterator(directory.path())) {
            if (entry.is_regular_file()) {
                fs::remove(entry.path());
            }
        }
        std::mt19937 random(seed);
        for (const HarnessFile& file : harnessFiles) {
            Bytes samples(file.frames * file.channels * file.bits / 8);
            for (std::uint8_t& byte : samples) {
                byte = static_cast<std::uint8_t>(random());
            }
            testing::WavBytes wav;
            wav.chunk("fmt ", testing::formatBody({1, file.channels, file.rate, file.bits, {}, 0}));
            if (file.marked) {
                wav.chunk("cue ", testing::cueChunkBody({{1, 3}, {2, 150}, {3, 299}}));
            }
            wav.chunk("data", samples);
            if (file.marked) {
                wav.chunk("LIST", testing::labelListBody(
                                      {{"labl", 1, "one"}, {"labl", 2, "two"}, {"note", 3, "x"}}));
            }
            put(file.name, wav.finish());
        }
    }

    // One step as the user takes it: open, New, switch, select, an edit, undo, redo, save,
    // close.
    void randomStep(std::mt19937& random) {
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const int count = documentTable.documentCount;
        if (count == 0 || pick(14) == 0) {
            if (count < 6 && pick(3) != 0) {
                openPath(directory.file(harnessFiles[static_cast<std::size_t>(pick(4))].name));
            } else if (count < 6) {
                newDocument(pick(12));
            }
            return;
        }
        if (pick(6) == 0) {
            selectDocument(pick(count));
        }
        // The Mix Options dialog, which pastes, mixes and conversions follow.
        if (pick(8) == 0) {
            mixOptions = {0, static_cast<MixMode>(pick(4)), static_cast<MixMode>(pick(4)),
                          static_cast<std::int8_t>(pick(2))};
        }
        const std::int32_t frames = current().frameCount;
        if (frames > 0 && pick(2) == 0) {
            const std::int32_t first = pick(frames);
            selectFrames(first, pick(std::min(frames - first, 200) + 1));
        }
        static constexpr std::array<CommandWord, 16> edits{
            command::deleteSelection, command::cut,          command::paste,
            command::pasteMix,        command::pasteSubtract, command::cropToSelection,
            command::invert,          command::reverse,      command::mute,
            command::quickFadeIn,     command::swapChannels, command::panLeftToRight,
            command::convertToMono,   command::convertToStereo, command::convertTo11025Hz16Bit,
            command::convertTo22050Hz8Bit};
        switch (pick(10)) {
            case 0:
            case 1:
                run(command::undo);
                break;
            case 2:
                run(command::redo);
                break;
            case 3:
                run(command::copy);
                break;
            case 4: {
                const VolumeParams volume{pick(2) == 0 ? 0.5f : 1.7f, static_cast<std::int8_t>(pick(2))};
                reportEdit(runEffect(documentTable.currentIndex, opVolume, toParameters(volume),
                                     toParameters(volume)));
                break;
            }
            case 5: {
                const EchoParams echo{0.4f, 1 + pick(20), static_cast<std::int8_t>(pick(2))};
                reportEdit(runEffect(documentTable.currentIndex, opEcho, toParameters(echo),
                                     toParameters(echo)));
                break;
            }
            case 6:
                if (pick(4) == 0) {
                    if (current().untitled) {
                        platform.saveResults.push_back(directory.file(
                            "saved-" + std::to_string(random()) + ".wav"));
                    }
                    run(command::save);
                } else if (pick(3) == 0) {
                    if (current().modified) {
                        platform.answers.push_back(pick(2) == 0 ? Answer::no : Answer::yes);
                        if (current().untitled) {
                            platform.saveResults.push_back(directory.file(
                                "closed-" + std::to_string(random()) + ".wav"));
                        }
                    }
                    run(command::close);
                }
                break;
            default:
                run(edits[static_cast<std::size_t>(pick(static_cast<int>(edits.size())))]);
                break;
        }
        platform.answers.clear();
        platform.saveResults.clear();
    }

    // The documents with unsaved changes after each of the first steps + 1 steps of the run.
    std::vector<ModifiedDocuments> expectedStates(std::uint32_t seed, int steps) {
        resetProgramState();
        putHarnessFiles(seed);
        std::mt19937 random(seed);
        std::vector<ModifiedDocuments> states;
        for (int step = 0; step < steps; ++step) {
            randomStep(random);
            states.push_back(modifiedDocuments());
        }
        return states;
    }
};

// Random runs of 50 to 200 steps on several documents, killed after a random step or within
// the next one; each start after recovers every document as it was after the last completed
// step.
TEST_F(CrashHarness, EveryRecoveredDocumentIsTheStateAfterTheLastCompletedStep) {
    constexpr int runs = 200;
    std::mt19937 plan(20270103);
    int killedWithinAStep = 0;
    int runsWithSomethingRecovered = 0;
    for (int runIndex = 0; runIndex < runs; ++runIndex) {
        const std::uint32_t seed = plan();
        const int steps = 50 + static_cast<int>(plan() % 151);
        const int killAfter = static_cast<int>(plan() % static_cast<unsigned>(steps));
        const int delayMicroseconds = static_cast<int>(plan() % 400);
        SCOPED_TRACE("run " + std::to_string(runIndex) + ", seed " + std::to_string(seed) +
                     ", killed after step " + std::to_string(killAfter));
        resetProgramState();
        putHarnessFiles(seed);
        ChildEditor child([&](ChildEditor& self) {
            std::mt19937 random(seed);
            for (int step = 0; step < steps; ++step) {
                randomStep(random);
                // Told after the step, which is then on the disk; the next waits for a go.
                self.reportAndWait();
            }
            ::pause();
        });
        for (int step = 0; step <= killAfter; ++step) {
            ASSERT_TRUE(child.awaitReport());
            if (step < killAfter) {
                ASSERT_TRUE(child.letGoOn());
            }
        }
        // Killed while waiting, or somewhere in the next step.
        const bool withinAStep = delayMicroseconds % 2 == 1 && killAfter + 1 < steps;
        if (withinAStep) {
            ++killedWithinAStep;
            ASSERT_TRUE(child.letGoOn());
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
        }
        child.kill();

        resetProgramState();
        platform.messages.clear();
        for (int i = 0; i < 4; ++i) {
            platform.answers.push_back(Answer::yes);
        }
        startRecoveryJournal();
        offerRecovery();
        const ModifiedDocuments recovered = modifiedDocuments();
        const std::vector<ShownMessage> shown = platform.messages;
        platform.answers.clear();
        runsWithSomethingRecovered += recovered.empty() ? 0 : 1;

        const std::vector<ModifiedDocuments> states = expectedStates(seed, killAfter + 2 <= steps ? killAfter + 2 : killAfter + 1);
        const ModifiedDocuments& afterKill = states[static_cast<std::size_t>(killAfter)];
        const bool matches = recovered == afterKill ||
                             (withinAStep && recovered == states[static_cast<std::size_t>(killAfter) + 1]);
        EXPECT_TRUE(matches) << recovered.size() << " documents recovered, " << afterKill.size()
                             << " expected";
        // Only the offer was shown, when there was something to offer.
        EXPECT_LE(shown.size(), 1u);
        if (!matches || shown.size() > 1) {
            for (const ShownMessage& message : shown) {
                ADD_FAILURE() << message.text;
            }
            break;
        }
    }
    EXPECT_GT(killedWithinAStep, runs / 4);
    EXPECT_GT(runsWithSomethingRecovered, runs / 2);
}

}  // namespace
}  // namespace tessarune
