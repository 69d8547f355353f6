// Every effect on a ten-minute 44.1 kHz 16-bit stereo range, through the effect
// dispatcher, beside memcpy over the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "core/document_lifecycle.h"
#include "core/document_table.h"
#include "core/program_state.h"
#include "editing/edit_operation.h"
#include "editing/structural_edits.h"
#include "effects/effect_dispatch.h"
#include "effects/quick_effects.h"
#include "formats/little_endian.h"
#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"

namespace {

using namespace tessarune;

constexpr std::int32_t documentBytes = 105'840'000;  // 600 s
constexpr std::int32_t documentFrames = documentBytes / 4;

struct QuietPlatform final : MessageBoxes, CommandChannel, MainWindow, Controls {
    void warn(std::string_view, std::string_view) override {}
    Answer ask(std::string_view, std::string_view) override { return Answer::cancel; }
    void post(CommandWord) override {}
    void send(CommandWord) override {}
    void setTitle(std::string_view) override {}
    void appendWindowMenuItem(CommandWord, std::string_view) override {}
    void deleteWindowMenuItem(int) override {}
    void redrawMenuBar() override {}
    ClientSize clientSize() override { return {640, 480}; }
    void postClose() override {}
    std::string text(ControlId) override { return {}; }
    void setText(ControlId, std::string_view) override {}
    bool hasFocus(ControlId) override { return false; }
    void setFocus(ControlId) override {}
    void setEnabled(ControlId, bool) override {}
    void addItem(ControlId, std::string_view) override {}
    void clearItems(ControlId) override {}
    void selectItem(ControlId, int) override {}
    int currentItem(ControlId) override { return -1; }
    int findItemPrefix(ControlId, int, std::string_view) override { return -1; }
    void setScrollSettings(ControlId, const ScrollSettings&) override {}
};

// A ten-minute document of music-like samples, made once.
void makeLongDocument() {
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    static QuietPlatform platform;
    installMessageBoxes(&platform);
    installCommandChannel(&platform);
    installMainWindow(&platform);
    installControls(&platform);
    resetProgramState();
    newDocument(11);
    AudioDocument& document = *documentTable.currentDocument;
    if (!growSamples(document, documentBytes)) {
        return;
    }
    std::mt19937 random(3);
    for (std::int32_t i = 0; i < documentBytes / 2; ++i) {
        const double t = i / 88200.0;
        const int value = static_cast<int>(9000 * std::sin(6.283 * 220 * t)) +
                          static_cast<int>(random() % 200) - 100;
        storeU16(document.samples.data() + 2 * i, static_cast<std::uint16_t>(value));
    }
    document.dataBytes = documentBytes;
    refreshAfterResize(documentTable.currentIndex);
}

EditOperation wholeRange(std::int8_t opcode, const ParameterBlock& params = {}) {
    EditOperation operation;
    operation.opcode = opcode;
    operation.doc = documentTable.currentIndex;
    operation.doc2 = operation.doc;
    operation.count = documentFrames;
    operation.count2 = documentFrames;
    operation.params = params;
    operation.params2 = params;
    return operation;
}

void runEffectBenchmark(benchmark::State& state, std::int8_t opcode,
                        const ParameterBlock& params = {}) {
    makeLongDocument();
    const EditOperation operation = wholeRange(opcode, params);
    for (auto _ : state) {
        applyEffect(operation);
        benchmark::DoNotOptimize(documentTable.currentDocument->samples.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(documentBytes, 1);
    std::vector<std::uint8_t> to(documentBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), documentBytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}

void BM_ScaleFrames(benchmark::State& state) {
    makeLongDocument();
    for (auto _ : state) {
        scaleFrames(documentTable.currentDocument->samples.data(), documentFrames, stereo16, 1.0);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}

void BM_Mute(benchmark::State& state) { runEffectBenchmark(state, opMute); }
void BM_QuickFadeIn(benchmark::State& state) { runEffectBenchmark(state, opQuickFadeIn); }
void BM_Invert(benchmark::State& state) { runEffectBenchmark(state, opInvert); }
void BM_PanLeftToRight(benchmark::State& state) { runEffectBenchmark(state, opPanLeftToRight); }
void BM_Reverse(benchmark::State& state) { runEffectBenchmark(state, opReverse); }
void BM_SwapChannels(benchmark::State& state) { runEffectBenchmark(state, opSwapChannels); }

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickFadeIn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanLeftToRight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reverse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SwapChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
