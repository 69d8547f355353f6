// A test of the program as its user drives it: commands go through the dispatcher on the
// headless platform, files live in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "program/command_dispatcher.h"
#include "program/program_state.h"
#include "support/headless_platform.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune::testing {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        useXdgFoldersIn(directory);
        platform.install();
        platform.dispatcher = dispatchCommand;
        resetProgramState();
    }
    void TearDown() override { resetProgramState(); }

    // Delivers the command as the main window would, then everything it posted.
    void run(CommandWord command) {
        platform.send(command);
        platform.pump();
    }

    std::string put(const std::string& name, const Bytes& bytes) {
        const std::string path = directory.file(name);
        writeFileBytes(path, bytes);
        return path;
    }

    // Open... with the chooser answering path.
    void openPath(const std::string& path) {
        platform.openResults.push_back({path});
        run(command::open);
    }

    // Writes a small WAV file of that name and opens it.
    std::string openNew(const std::string& name) {
        const std::string path = put(name, canonicalWav(1, 8, 11025, Bytes(10, 0x80)));
        openPath(path);
        return path;
    }

    // Writes a WAV file of that layout and samples and opens it.
    std::string openWav(const std::string& name, std::uint16_t channels, std::uint16_t bits,
                        std::uint32_t rate, const Bytes& samples) {
        const std::string path = put(name, canonicalWav(channels, bits, rate, samples));
        openPath(path);
        return path;
    }

    // Selects frames [first, first + count) of the current document; count 0 is a cursor.
    static void selectFrames(std::int32_t first, std::int32_t count) {
        AudioDocument& document = *documentTable.currentDocument;
        const std::int32_t ba = documentTable.currentHeader->blockAlign;
        document.selStart = first * ba;
        document.selLength = count * ba;
        document.selEnd = count == 0 ? document.selStart : document.selStart + (count - 1) * ba;
    }

    // A document longer than the view opens at Fit; a test of one pixel a frame sets it.
    static void atOnePixelAFrame() {
        AudioDocument& document = *documentTable.currentDocument;
        document.magnification = 1.0f;
        document.magnifiedToFit = false;
    }

    // The current document's sample bytes.
    static Bytes samplesOf(const AudioDocument& document) {
        return Bytes(document.samples.data(), document.samples.data() + document.dataBytes);
    }

    static AudioDocument& current() { return *documentTable.currentDocument; }
    static AudioDocument& document(int index) {
        return documentTable.documents[static_cast<std::size_t>(index)];
    }

    HeadlessPlatform platform;
    TemporaryDirectory directory;
};

}  // namespace tessarune::testing
