// tessarune-cli under a file-size limit (ulimit -f) that its result passes: every kind of job
// fails as on a full disk, with the writer's message, and keeps what stood at OUT.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;

constexpr std::size_t limitBytes = 64 * 1024;

Bytes noise(std::size_t bytes) {
    std::mt19937 random(7);
    Bytes samples(bytes);
    for (std::uint8_t& byte : samples) {
        byte = static_cast<std::uint8_t>(random());
    }
    return samples;
}

TEST(CliFileSizeLimit, AWritePastTheLimitFailsTheJobAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        const char* out;
        std::string arguments;  // IN and OUT stand as {in} and {out}
        const char* caption;    // of the writer's message
    };
    const Case cases[] = {
        {"a streamed effect", "out.wav", "effect invert {in} {out}", "Error Saving File"},
        {"an effect on the whole document", "out.wav", "effect fix-distortion {in} {out}",
         "Error Saving File"},
        {"a streamed conversion", "out.wav", "convert {in} {out} --format 11",
         "Error Saving File"},
        {"another format", "out.flac", "convert {in} {out} --format 11", "Error Saving File"},
        {"an SRF container", "out.srf", "srf pack {out} {in}", "Batch Assemble"},
    };
    const Bytes old{'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryDirectory directory;
        const std::string in = directory.file("in.wav");
        const std::string out = directory.file(c.out);
        testing::writeFileBytes(in, testing::canonicalWav(2, 16, 44100, noise(4 * limitBytes)));
        testing::writeFileBytes(out, old);
        std::string arguments = c.arguments;
        arguments.replace(arguments.find("{in}"), 4, "'" + in + "'");
        arguments.replace(arguments.find("{out}"), 5, "'" + out + "'");

        const testing::CliRun run = testing::runCli(
            arguments, "prlimit --fsize=" + std::to_string(limitBytes));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err.rfind(out + ": " + c.caption + ": ", 0), 0u) << run.err;
        EXPECT_EQ(testing::readFileBytes(out), old);
        EXPECT_EQ(testing::namesIn(directory.path()), (std::vector<std::string>{"in.wav", c.out}));
    }
}

}  // namespace
}  // namespace tessarune
