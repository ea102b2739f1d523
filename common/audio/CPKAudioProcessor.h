#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <atomic>
#include <vector>

class CPKAudioBlockSource;
class CPKEffectManager;
class CPKAudioProcessRecorder;

// Runs one audio block of the whole program: the music block of the player, the audition riff, the
// effect engine's stages in a fixed order over fourteen scratch buffers, the device's two output
// channels and a recording mix for the player's recording tap. Keeps a smoothed measure of the time
// a block takes, shown as the CPU load.
//
// Threads: `process` runs on the device's streaming thread; setBlockSize, setSampleRate, prepare and
// release run under the device manager's block gate, so they never overlap a block. The public flags
// are written by the message thread and read by `process` where it needs them.
class CPKAudioProcessor : public CMBXSingleton<CPKAudioProcessor>
{
public:
    static constexpr int numScratchBuffers = 14;

    CPKAudioProcessor();
    ~CPKAudioProcessor() override;

    // The class lock of the singleton (guards only creation and release).
    virtual CMBXCriticalSection& getLock() { return getClassLock(); }

    // [audio] One block: uses input channels 0 (guitar) and 1 (microphone) and output channels 0
    // and 1. A block while no scratch memory is prepared, or longer than the prepared block size,
    // goes out silent.
    virtual void process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                          int frames) noexcept;
    // [message] The scratch length N (the device manager passes twice the device's buffer size) and
    // the rate; each is passed on to every effect unit.
    virtual void setBlockSize (int frames);
    virtual void setSampleRate (double rate);
    // [message] Sizes the scratch buffers, resets the load measure, prepares the effect units.
    virtual void prepare();
    // [message] Empties the scratch buffers and resets the load measure and the effect units.
    virtual void release();

    // [any] The smoothed block time relative to the duration of N frames, within 0...1.
    double getLoad() const noexcept;
    double getAverageBlockTime() const noexcept { return averageBlockTime.load (std::memory_order_relaxed); }
    double getLoadScale() const noexcept { return loadScale.load (std::memory_order_relaxed); }
    int getBlockSize() const noexcept { return blockSize; }
    double getSampleRate() const noexcept { return sampleRate; }
    // [message, with no block running] Scratch samples currently held (14 N after prepare, 0 after release).
    size_t getScratchSize() const noexcept { return scratchUsed; }
    bool isProcessingActive() const noexcept { return processingActive.load (std::memory_order_relaxed); }

    // Links set by start-up before the device manager gets the processor; not owned.
    std::atomic<CPKAudioBlockSource*> playerManager { nullptr };
    std::atomic<CPKAudioBlockSource*> auditionManager { nullptr };
    std::atomic<CPKEffectManager*> effectManager { nullptr };
    std::atomic<CPKAudioProcessRecorder*> recorder { nullptr };

    // [message] Process blocks (true) or output silence; the main pane switches it on.
    std::atomic<bool> processingEnabled { false };
    // [message] Set once by shutdown: from the next block on, the outputs are silent.
    std::atomic<bool> stopRequested { false };
    // [message] While true the loudness stage, the output mixer and its recording pair are used.
    std::atomic<bool> outputMixerOn { true };

    // [message] Start-up wiring, in one call.
    void setLinks (CPKAudioBlockSource* player, CPKAudioBlockSource* audition, CPKEffectManager* effects,
                   CPKAudioProcessRecorder* recordingTap) noexcept;
    CPKAudioBlockSource* getPlayerManager() const noexcept { return playerManager.load(); }
    CPKAudioBlockSource* getAuditionManager() const noexcept { return auditionManager.load(); }
    CPKEffectManager* getEffectManager() const noexcept { return effectManager.load(); }
    CPKAudioProcessRecorder* getRecorder() const noexcept { return recorder.load(); }
    // [message] Shutdown's request to end processing (the same as setting stopRequested).
    void setOutputSilenced (bool silenced) noexcept { stopRequested.store (silenced); }
    bool isOutputSilenced() const noexcept { return stopRequested.load(); }

    // The clock of the load measure, in milliseconds; tests replace it.
    using Clock = double (*)() noexcept;
    void setClock (Clock c) noexcept { clock = c; }

private:
    // [audio] The stages, the player, the audition and the recorder tap of one block (steps 1 to 14).
    void runStages (const float* guitar, const float* microphone, float* out0, float* out1, int frames) noexcept;
    // [audio] One stage of the effect engine.
    void stage (int kind, float** inputs, float** outputs, int frames) noexcept;

    std::vector<float> scratch;
    size_t scratchUsed = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
    std::atomic<bool> processingActive { false };
    std::atomic<double> averageBlockTime { 0.0 };
    std::atomic<double> loadScale { 0.0 };
    Clock clock;
};
