#pragma once

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/CBinaryFile64.h"
#include "externals/Kelpie/library/converters/CAudioFileConverterBase.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kelpie::test
{
// Planar float samples at a PCM rate. With failAt set, the read that would pass that frame fails the
// way a file reader fails: a short count and an error code kept by the file.
class MemoryPcmInput : public CBinaryFile64, public CAudioPlayerInput
{
public:
    MemoryPcmInput (uint32_t rate, std::vector<std::vector<float>> samples, uint16_t bits = 24);

    bool isOpen() const override { return true; }
    uint32_t getSampleRate() const override { return rate; }
    uint16_t getBitsPerSample() const override { return bits; }
    uint16_t getNumChannels() const override { return static_cast<uint16_t> (data.size()); }
    int isCompressed() const override { return compressed ? 1 : 0; }
    int64_t getLengthFrames() const override { return static_cast<int64_t> (data[0].size()); }
    int64_t getPositionFrames() const override { return position; }
    int64_t setPositionFrames (int64_t f) override;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

    bool compressed = false;
    int64_t failAt = -1;
    std::vector<uint32_t> reads; // frames asked for, per read
    // Integer words as a file of `bits` holds them (top-aligned); readFloat gives them times 2^-31.
    std::vector<std::vector<int32_t>> words;

private:
    uint32_t take (uint32_t frames);

    uint32_t rate;
    uint16_t bits;
    std::vector<std::vector<float>> data;
    int64_t position = 0;
};

// Packed one-bit samples, the earliest in the top bit; readFloat gives +-1.0 per bit.
class MemoryDsdInput : public CAudioPlayerInput
{
public:
    MemoryDsdInput (uint32_t rate, std::vector<std::vector<uint8_t>> bytes);

    bool isOpen() const override { return true; }
    uint32_t getSampleRate() const override { return rate; }
    uint16_t getBitsPerSample() const override { return 1; }
    uint16_t getNumChannels() const override { return static_cast<uint16_t> (data.size()); }
    int64_t getLengthFrames() const override { return static_cast<int64_t> (data[0].size()) * 8; }
    int64_t getPositionFrames() const override { return position; }
    int64_t setPositionFrames (int64_t f) override;
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

    std::vector<uint32_t> reads; // one-bit samples asked for by readFloat, per read

private:
    uint32_t rate;
    std::vector<std::vector<uint8_t>> data;
    int64_t position = 0;
};

// Collects what a job writes. refuseAfter: once that many frames (or one-bit samples) are taken,
// writes come back short.
class MemoryOutput : public CAudioRecorderOutput
{
public:
    MemoryOutput (uint32_t rate, uint16_t channels, uint16_t bits) : rate (rate), channels (channels), bits (bits) {}

    void discard() override {}
    uint32_t getSampleRate() const override { return rate; }
    uint16_t getNumChannels() const override { return channels; }
    uint16_t getBitsPerSample() const override { return bits; }
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override;
    uint32_t writeInt (int32_t* const* channels, uint32_t frames) override;
    uint32_t writeFloat (float* const* channels, uint32_t frames) override;

    std::vector<std::vector<float>> floats;
    std::vector<std::vector<int32_t>> ints;
    std::vector<std::vector<uint8_t>> dsd;
    std::vector<uint32_t> writeSizes;
    int64_t refuseAfter = -1;

private:
    uint32_t allowed (uint32_t n);

    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    int64_t taken = 0;
};

struct Progress
{
    float percent;
    std::vector<float> levels;
    int status;
};

class RecordingListener : public CAudioFileConverterListener
{
public:
    void conversionFinished (CAudioFileConverterBase*) override { ++finished; }
    void conversionAborted (CAudioFileConverterBase*) override { ++aborted; }
    void conversionProgress (CAudioFileConverterBase* job, int, int, float, float percent, const float* levels,
                             int status) override;

    int finished = 0, aborted = 0;
    std::vector<Progress> progress;
    // Tries to change the list or to run again from inside a notification.
    bool meddle = false;
    // Cancels the job from this progress report on (counted from 1); 0 never.
    size_t cancelAt = 0;
    bool addRefused = false, removeRefused = false;
};

std::vector<float> sine (double rate, double seconds, double amplitude, double freq, double phase = 0.0);
// Figures from converter_oracle.py (numpy), gathered so that one run of the interpreter analyses
// them all: add raw files with their kind and arguments, then analyze answers the value per name.
class ConverterManifest
{
public:
    explicit ConverterManifest (const std::string& stem);
    std::filesystem::path file (const std::string& name) const { return dir / name; }
    void add (const std::string& name, const std::string& kind, const std::filesystem::path& data, double rate,
              const std::string& args = {});
    void add (const std::string& name, const std::string& kind, const std::vector<float>& data, double rate,
              const std::string& args = {});
    std::map<std::string, double> analyze();

private:
    std::filesystem::path dir;
    std::ostringstream lines;
    int files = 0;
};
std::filesystem::path scratchDir (const std::string& stem);
void writeRaw (const std::filesystem::path& p, const void* data, size_t bytes);
} // namespace kelpie::test
