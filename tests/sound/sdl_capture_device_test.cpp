// Capture end to end through SDL: the "disk" driver records from a file, as fast as it is
// taken, and pads with silence after the file's end.
#include "sound/sdl_capture_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "formats/format_list.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;

DeviceFormat deviceFormatOf(const StandardFormat& format) {
    return {format.channels, format.sampleRate, format.bitsPerSample};
}

// A tenth of a second of the format, every byte different from its neighbours and none of
// them the silence of either sample size.
Bytes knownInput(const StandardFormat& format) {
    Bytes bytes(std::size_t{format.sampleRate / 10} * format.blockAlign);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(1 + (i * 37) % 127);
    }
    return bytes;
}

class SdlCapture : public ::testing::Test {
protected:
    void SetUp() override {
        input = directory.file("input.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", directory.file("output.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override {
        for (const char* name :
             {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) {
            unsetenv(name);
        }
    }

    // Takes from the capturing device until it has at least `bytes`, for at most 5 s.
    static Bytes takeAtLeast(CaptureDevice& device, std::size_t bytes) {
        Bytes taken;
        std::vector<std::uint8_t> chunk(65'536);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (taken.size() < bytes && std::chrono::steady_clock::now() < deadline) {
            const std::size_t n = device.take(chunk.data(), chunk.size());
            taken.insert(taken.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return taken;
    }

    testing::TemporaryDirectory directory;
    std::string input;
};

class EveryStandardFormat : public SdlCapture, public ::testing::WithParamInterface<StandardFormat> {};

TEST_P(EveryStandardFormat, TheTakeBeginsWithTheInputByteForByte) {
    const StandardFormat& format = GetParam();
    const Bytes known = knownInput(format);
    testing::writeFileBytes(input, known);
    sound::SdlCaptureDevice device;
    ASSERT_EQ(device.open("", deviceFormatOf(format)), CaptureDevice::OpenResult::opened)
        << device.errorText();
    EXPECT_FALSE(device.failed());
    device.setCapturing(true);
    // Past the file's end too, so that what follows it shows the format's silence.
    const Bytes taken = takeAtLeast(device, known.size() + 4096);
    device.close();
    ASSERT_GE(taken.size(), known.size());
    EXPECT_EQ(taken.size() % format.blockAlign, 0u) << "whole frames only";
    const auto end = taken.begin() + static_cast<std::ptrdiff_t>(known.size());
    EXPECT_EQ(Bytes(taken.begin(), end), known);
    // After the file, the driver gives silence in the format SDL opened: 8-bit is unsigned.
    const std::uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0x00;
    EXPECT_TRUE(std::all_of(end, taken.end(), [silence](std::uint8_t b) { return b == silence; }));
}

INSTANTIATE_TEST_SUITE_P(SdlCapture, EveryStandardFormat, ::testing::ValuesIn(formatList),
                         [](const ::testing::TestParamInfo<StandardFormat>& info) {
                             return std::to_string(info.param.sampleRate) + "Hz" +
                                    std::to_string(info.param.bitsPerSample) + "bit" +
                                    (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

TEST_F(SdlCapture, WhatArrivesWhileTheRingIsFullIsCountedAndDropped) {
    const StandardFormat& format = formatList[defaultFormatIndex];
    const Bytes known = knownInput(format);
    testing::writeFileBytes(input, known);
    constexpr std::size_t ringBytes = 4096;
    sound::SdlCaptureDevice device(ringBytes);
    ASSERT_EQ(device.open("", deviceFormatOf(format)), CaptureDevice::OpenResult::opened);
    device.setCapturing(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (device.lostBytes() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    device.setCapturing(false);
    const std::uint64_t lost = device.lostBytes();
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(lost % format.blockAlign, 0u) << "whole frames are dropped";

    // The ring kept the oldest bytes, a full ring of them, and nothing after the loss.
    // Whole frames only: room for one frame and three bytes takes the frame.
    Bytes taken(2 * ringBytes);
    ASSERT_EQ(device.take(taken.data(), format.blockAlign + 3), format.blockAlign);
    const std::size_t rest = device.take(taken.data() + format.blockAlign, taken.size());
    taken.resize(format.blockAlign + rest);
    EXPECT_EQ(taken, Bytes(known.begin(), known.begin() + ringBytes));
    EXPECT_EQ(device.lostBytes(), lost) << "paused, nothing more arrives";
    device.close();
}

TEST_F(SdlCapture, AnOpenedDeviceWaitsForCapturingAndTheInputIsKept) {
    const StandardFormat& format = formatList[defaultFormatIndex];
    const Bytes known = knownInput(format);
    testing::writeFileBytes(input, known);
    sound::SdlCaptureDevice device;
    ASSERT_EQ(device.open("", deviceFormatOf(format)), CaptureDevice::OpenResult::opened);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::uint8_t byte = 0;
    EXPECT_EQ(device.take(&byte, 1), 0u) << "not capturing yet";
    device.setCapturing(true);
    const Bytes taken = takeAtLeast(device, known.size());
    ASSERT_GE(taken.size(), known.size());
    EXPECT_TRUE(std::equal(known.begin(), known.end(), taken.begin()));
}

TEST_F(SdlCapture, TheDiskDriversInputIsListed) {
    sound::SdlCaptureDevice device;
    const std::vector<std::string> names = device.inputNames();
    ASSERT_EQ(names.size(), 1u);
    testing::writeFileBytes(input, Bytes(400, 0x11));
    EXPECT_EQ(device.open(names[0], {1, 11025, 8}), CaptureDevice::OpenResult::opened)
        << names[0] << ": " << device.errorText();
}

TEST_F(SdlCapture, AnInputThatIsNotThereFailsWithSdlsReason) {
    sound::SdlCaptureDevice device;
    EXPECT_EQ(device.open("No such input", {2, 44100, 16}), CaptureDevice::OpenResult::failed);
    EXPECT_FALSE(device.errorText().empty());
    EXPECT_TRUE(device.failed());
}

TEST_F(SdlCapture, AFormatSdlCannotGiveFails) {
    sound::SdlCaptureDevice device;
    EXPECT_EQ(device.open("", {2, 44100, 24}), CaptureDevice::OpenResult::failed);
    EXPECT_FALSE(device.errorText().empty());
}

// The silent driver, which playback falls back to, would record silence: that is no input.
TEST(SilentCapture, TheDummyDriverIsNoDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound::SdlCaptureDevice device;
    EXPECT_TRUE(device.inputNames().empty());
    EXPECT_EQ(device.open("", {2, 44100, 16}), CaptureDevice::OpenResult::noDevice);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tessarune
