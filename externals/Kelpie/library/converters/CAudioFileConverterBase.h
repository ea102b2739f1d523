#pragma once

#include "externals/Kelpie/library/transport/CZdcListenerOwner.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAudioFileConverterBase;
class CAudioPlayerInput;
class CAudioRecorderOutput;
class CConverterDspBase;
class CDynamicControl;
class CDynamicControlParams;
class CSimpleBufferPcm;

// Told on the converting thread how a job goes.
class CAudioFileConverterListener
{
public:
    virtual ~CAudioFileConverterListener() = default;
    virtual void conversionFinished (CAudioFileConverterBase* job) = 0;
    virtual void conversionAborted (CAudioFileConverterBase* job) = 0;
    // levels: one value per channel of the job; status 2 when a block clipped or overloaded, else 0.
    virtual void conversionProgress (CAudioFileConverterBase* job, int hours, int minutes, float seconds,
                                     float percent, const float* levels, int status) = 0;
};

// An offline file-to-file conversion on the caller's thread: reads all of an open input, converts it
// with the family member for the rate pair, runs it through a dynamic control (gain, pan, DC cut,
// fades, meters) and writes it to an open output, copying tags and markers. The output is time-aligned
// with the input: the converter is primed with its latency's worth of input, faded in, and drained
// with as much silence. Equal rates with a neutral dynamic control are copied instead.
//
// One or two channels; an input or output with more channels than the job is refused. A write the
// output refuses, or a read error the reader reports, ends the job as aborted.
class CAudioFileConverterBase : public CZdcListenerOwner<CAudioFileConverterListener>
{
public:
    static constexpr uint32_t inputFrames = 8192;

    explicit CAudioFileConverterBase (uint16_t channels);
    ~CAudioFileConverterBase() override;

    // Refused (false) while convert runs.
    bool addListener (CAudioFileConverterListener* l);
    bool removeListener (CAudioFileConverterListener* l);

    // Fits converter, block size and dynamic control to the pair; false when either is null, a
    // channel count does not fit the job, or the pair has no converter.
    bool setInputOutput (CAudioPlayerInput* input, CAudioRecorderOutput* output);
    // Runs to the end, a failure or a cancel; the outcome goes to the listeners.
    void convert();
    // From any thread: the conversion stops at its next block.
    void cancel() noexcept { cancelRequested.store (true); }
    bool isConverting() const noexcept { return converting.load(); }

    // Gain, pan, DC cut and fades for the next convert; neutral unless set. The settings carry over
    // when set-up rebuilds the control for another channel count.
    CDynamicControlParams& getDynamicControl() noexcept;
    CConverterDspBase* getConverter() const noexcept { return converter.get(); }
    uint32_t getBlockFrames() const noexcept { return blockFrames; }
    uint16_t getChannelCount() const noexcept { return channels; }
    // The rate-pair index of the converter in place, -1 when none.
    int getConverterIndex() const noexcept { return converterIndex; }

protected:
    virtual bool createConverter() = 0;
    virtual void setupDynamicControl() = 0;
    virtual uint32_t computeBlockFrames() = 0;
    virtual void primeConverter() = 0;
    virtual void processBody() = 0;
    virtual void flushConverter() = 0;
    virtual void processSameRate() = 0;
    virtual void notifyProgress() = 0;
    // Set-up beyond the base's, after the block size is known.
    virtual bool prepare() { return true; }

    void copyMetaData();
    void copyMarkers();
    void notifyPlainProgress();
    void notifyLevels (int status);

    // The job stops at the next block: cancelled, or the input or output failed.
    bool stopping() const noexcept { return cancelRequested.load() || failed; }
    // readFloat / readInt into the buffer; a read error the reader reports counts as a failure.
    uint32_t readFloat (float* const* buffer, uint32_t frames);
    uint32_t readInt (int32_t* const* buffer, uint32_t frames);
    uint32_t readDsd (uint8_t* const* buffer, uint32_t bits);
    // Notes a short or failed write; answers written.
    uint32_t checkWrite (uint32_t written, uint32_t requested);
    void noteReadResult (uint32_t got, uint32_t requested);
    // Copies channel 0 into the output channels the input lacks.
    void upMix (float* const* buffer, uint32_t frames) const;
    void upMixBytes (uint8_t* const* buffer, uint32_t bytes) const;
    uint16_t inputChannels() const;
    // The input rate is a DSD rate.
    bool dsdInput() const;

    // Index of a rate among 44.1 to 192 kHz and the three DSD rates, or -1.
    static int inputRateNumber (uint32_t rate) noexcept;
    // The pair's row-major place in a table of the input rates (inputRateNumber) down by outputRates
    // across; -1 when either rate is not in it.
    static int pairIndexOf (uint32_t inputRate, uint32_t outputRate, const uint32_t* outputRates, int outputCount) noexcept;
    // Each input channel's meter level from levelOf (channel), in channel order; the output channels
    // the input lacks show channel 0's.
    template <typename LevelOf>
    void fillLevels (LevelOf levelOf)
    {
        const uint16_t n = inputChannels();
        for (uint16_t c = 0; c < n && c < levels.size(); ++c)
            levels[c] = levelOf (c);
        for (size_t c = n; c < levels.size(); ++c)
            levels[c] = levels[0];
    }
    // Keeps the converter (reset) for the same pair index and channel count, else builds another with
    // make for the input's channel count; false for the index -1 or a converter make refuses.
    bool chooseConverter (int index, const std::function<std::unique_ptr<CConverterDspBase> (int channels)>& make);
    // The converter's latency in input frames, for a DSD input rounded to whole bytes.
    uint32_t latencyFrames (bool roundUp) const;
    // Primes the converter with its latency of input frames, faded in from silence, block by block
    // through feed (in, frames), with progress after each; stops early when the job stops or the input
    // ends.
    void feedFadedLatency (const std::function<void (float** in, uint32_t frames)>& feed);

    CAudioPlayerInput* input = nullptr;
    CAudioRecorderOutput* output = nullptr;
    std::unique_ptr<CConverterDspBase> converter;
    std::unique_ptr<CSimpleBufferPcm> inputBuffer;
    std::unique_ptr<CDynamicControl> dynamicControl;
    std::vector<float> levels;
    uint32_t blockFrames = 0;
    int converterIndex = -1;
    std::atomic<bool> cancelRequested {false};
    bool failed = false;

private:
    uint16_t channels;
    std::atomic<bool> converting {false};
    int readErrorAtStart = 0;
};
