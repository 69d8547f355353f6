// A ten-minute take through SDL's disk driver, which captures from a file, faster than real
// time, while the window's view is painted at every tick as the editor paints it: nothing
// may be lost (lost_bytes 0), and the longest tick says how much room is left. The input
// runs at about ten times real time (SDL_DISKAUDIODELAY 2 ms for 1024 frames), so that the
// ticks, 40 ms apart as in the window, each take ten times what they would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_window.h"
#include "cli/terminal_platform.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "platform/capture_device.h"
#include "platform/pixel_canvas.h"
#include "platform/timers.h"
#include "program/capture_take.h"
#include "program/command_dispatcher.h"
#include "program/program_state.h"
#include "program/recording.h"
#include "sound/sdl_capture_device.h"

namespace {

using namespace tessarune;

using bench::clientHeight;
using bench::clientWidth;
constexpr std::int64_t takeSeconds = 600;
constexpr std::int64_t takeBytes = takeSeconds * 44100 * 4;

class BenchCanvas final : public PixelCanvas {
public:
    BenchCanvas() : PixelCanvas(0xFFFFFF, 0xF0F0F0), pixels_(clientWidth * clientHeight) {
        retarget(pixels_.data(), clientWidth, clientHeight, clientWidth);
    }
    void text(int, int, std::string_view, Colour) override {}

private:
    std::vector<std::uint32_t> pixels_;
};

// The window's command channel: what is sent runs at once, what is posted after the tick.
class Channel final : public CommandChannel {
public:
    void post(CommandWord command) override { posted.push_back(command); }
    void send(CommandWord command) override { dispatchCommand(command); }
    void pump() {
        while (!posted.empty()) {
            const CommandWord command = posted.front();
            posted.erase(posted.begin());
            dispatchCommand(command);
        }
    }
    std::vector<CommandWord> posted;
};

bench::DrawableWindow<BenchCanvas> window;
Channel channel;
bench::NoTimers noTimers;

// Ten minutes and a second of a 16-bit stereo ramp, never silent, as raw input.
std::string writeInput(const std::filesystem::path& folder) {
    const std::string path = (folder / "record-bench-input.raw").string();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(takeBytes + 44100 * 4));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(1 + (i * 131 + i / 251) % 253);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_TenMinuteTakeWhilePainting(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string input = writeInput(folder);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder / "record-bench-output.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "2", 1);
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    sound::SdlCaptureDevice capture;
    for (auto _ : state) {
        installTerminalPlatform();
        installMainWindow(&window);
        installCommandChannel(&channel);
        installTimers(&noTimers);
        installCaptureDevice(&capture);
        resetProgramState();
        recordOptions.stopAfterSeconds = static_cast<double>(takeSeconds);
        dispatchCommand(command::record);
        double longestTickMs = 0;
        std::int64_t ticks = 0;
        const auto started = std::chrono::steady_clock::now();
        while (takeRuns()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(recordTimerPeriodMs));
            const auto tick = std::chrono::steady_clock::now();
            recordingTimerTick();
            channel.pump();
            longestTickMs = std::max(
                longestTickMs, std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - tick)
                                   .count());
            ++ticks;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const AudioDocument& document = *documentTable.currentDocument;
        state.counters["recorded_bytes"] = static_cast<double>(document.dataBytes);
        state.counters["times_real_time"] = static_cast<double>(takeSeconds) / seconds;
        state.counters["longest_tick_ms"] = longestTickMs;
        state.counters["ticks"] = static_cast<double>(ticks);
        // The take's end would have said so: nothing lost means no message at all.
        state.counters["lost_bytes"] = static_cast<double>(capture.lostBytes());
        if (document.dataBytes != takeBytes) {
            state.SkipWithError("the take is not ten minutes long");
        }
        resetProgramState();
        installCaptureDevice(nullptr);
    }
    std::filesystem::remove(input);
}
BENCHMARK(BM_TenMinuteTakeWhilePainting)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
