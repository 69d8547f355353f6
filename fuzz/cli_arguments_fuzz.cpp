// Any arguments after effect, edit or paste and its kind, on one small file: the batch tool
// either refuses them as bad usage or runs the command, never reading or writing out of bounds.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

// Allocations past what a test machine should give fail as they would on a small machine,
// so that the documents' own refusals are what is tried, not the machine's memory.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

namespace {

struct Command {
    const char* command;
    const char* kind;
    bool twoInputs;
};

constexpr Command commands[] = {
    {"edit", "delete", false},          {"edit", "crop", false},
    {"paste", "insert", true},          {"paste", "mix", true},
    {"paste", "subtract", true},        {"effect", "mute", false},
    {"effect", "quick-fade-in", false}, {"effect", "quick-fade-out", false},
    {"effect", "fix-distortion", false}, {"effect", "invert", false},
    {"effect", "pan-left-to-right", false}, {"effect", "pan-right-to-left", false},
    {"effect", "reverse", false},       {"effect", "swap-channels", false},
    {"effect", "insert-silence", false}, {"effect", "volume", false},
    {"effect", "fade", false},          {"effect", "baseline", false},
    {"effect", "echo", false},          {"effect", "noise-removal", false},
    {"effect", "vibrate", false},       {"effect", "change-frequency", false},
};

// Where the runs read in.wav and write out.wav.
std::string workDirectory;

void writeFixture(const std::string& path) {
    // 64 frames of 16-bit stereo 11025 Hz, a ramp in each channel.
    constexpr std::uint32_t dataBytes = 64 * 4;
    std::vector<std::uint8_t> bytes;
    auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    auto put16 = [&bytes](std::uint16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put32(36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(2);
    put32(11025);
    put32(11025 * 4);
    put16(4);
    put16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    for (int frame = 0; frame < 64; ++frame) {
        put16(static_cast<std::uint16_t>(frame * 997 - 30000));
        put16(static_cast<std::uint16_t>(20000 - frame * 613));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every argument the tool prints (usage, help, messages) goes nowhere; libFuzzer's own
// reports use the C stream and still show.
struct NullBuffer final : std::streambuf {
    int overflow(int c) override { return c; }
};

// libFuzzer parses its flags after this hook and would install its own SIGXFSZ handler, which
// ends the run; the flag leaves the signal ignored, so an over-long write fails with EFBIG.
void leaveFileSizeSignalAlone(int* argc, char*** argv) {
    static std::vector<char*> extended;
    static char flag[] = "-handle_xfsz=0";
    extended.assign(*argv, *argv + *argc);
    extended.push_back(flag);
    extended.push_back(nullptr);
    *argc = static_cast<int>(extended.size()) - 1;
    *argv = extended.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    leaveFileSizeSignalAlone(argc, argv);
    std::string pattern = "/tmp/tessarune-cli-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    workDirectory = pattern;
    // A finished run leaves nothing behind; a crash keeps the directory to look at.
    std::atexit([] { std::filesystem::remove_all(workDirectory); });
    writeFixture(workDirectory + "/in.wav");
    // Relative names in the arguments stay inside the work directory.
    if (::chdir(workDirectory.c_str()) != 0) {
        std::abort();
    }
    // Streamed jobs write what memory would not have held, such as a silence of gigabytes:
    // files stop at the allocation cap's size, and such a write fails instead of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{rlim_t{64} << 20, rlim_t{64} << 20};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        std::abort();
    }
    static NullBuffer nowhere;
    std::cout.rdbuf(&nowhere);
    std::cerr.rdbuf(&nowhere);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const Command& chosen = commands[data[0] % std::size(commands)];
    std::vector<std::string> arguments{"tessarune-cli", chosen.command, chosen.kind, "in.wav"};
    if (chosen.twoInputs) {
        arguments.emplace_back("in.wav");
    }
    arguments.emplace_back("out.wav");
    // The rest: arguments separated by NUL bytes.
    std::string argument;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument.push_back(static_cast<char>(data[i]));
        }
    }
    if (!argument.empty()) {
        arguments.push_back(argument);
    }
    std::vector<char*> argv;
    for (std::string& each : arguments) {
        argv.push_back(each.data());
    }
    argv.push_back(nullptr);
    tessarune::runCli(static_cast<int>(arguments.size()), argv.data());
    ::unlink("out.wav");
    return 0;
}
