#pragma once

#include "device/virtual/SoundPort.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A sound port on the bus's clock over files: the inputs come from a WAV file (16-, 24- or 32-bit
// integer PCM, mono or stereo) or a raw file (".raw": interleaved stereo 32-bit little-endian
// samples), read whole when opened; the outputs go to a WAV file (stereo 32-bit PCM) or a raw one.
// The clock's thread only copies: a writer thread drains the outputs to the file, which is written
// beside its final name and renamed when the port is closed.
namespace plektra::device
{
class FileSoundPort : public SoundPort
{
public:
    static constexpr std::uintmax_t maxInputBytes = 1u << 30;

    FileSoundPort();
    ~FileSoundPort() override;

    // [message] False with lastError() when the file cannot be used; the port then stays silent.
    bool openInput (const std::filesystem::path& file);
    bool openOutput (const std::filesystem::path& file);
    // [message] Ends the output file; false when it could not be written (the old file stays).
    bool closeOutput();
    void setLoop (bool loop) { looping = loop; }
    const std::string& lastError() const { return error; }

    void configure (int sampleRate) override;
    void capture (std::int32_t* interleaved, int frames) override;    // [audio]
    void play (const std::int32_t* interleaved, int frames) override; // [audio]

    std::uint64_t framesRead() const { return readFrames.load(); }
    std::uint64_t framesDropped() const { return droppedFrames.load(); }
    // Where the next frame played goes in the output (frames the writer has still to drain included).
    std::uint64_t outputFrame() const { return ringWrite.load (std::memory_order_acquire) / 2; }
    int inputSampleRate() const { return inputRate; }

private:
    void writerLoop();
    bool writeHeader (std::uint64_t dataBytes);

    std::string error;
    // input
    std::vector<std::int32_t> input;   // interleaved stereo
    int inputRate = 0;
    std::atomic<std::size_t> inputPosition { 0 };
    std::atomic<bool> looping { false };
    std::atomic<std::uint64_t> readFrames { 0 };
    // output: a single-producer single-consumer ring between the clock and the writer
    std::vector<std::int32_t> ring;
    std::atomic<std::size_t> ringWrite { 0 }, ringRead { 0 };
    std::atomic<std::uint64_t> droppedFrames { 0 };
    std::atomic<int> rate { 44100 };
    std::FILE* out = nullptr;
    bool outputWav = false;
    std::filesystem::path outputPath, temporaryPath;
    std::uint64_t bytesWritten = 0;
    bool writeFailed = false;
    std::thread writer;
    std::mutex wakeLock;
    std::condition_variable wake;
    std::atomic<bool> writing { false };
};
} // namespace plektra::device
