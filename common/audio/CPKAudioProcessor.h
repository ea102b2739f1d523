#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <atomic>

class CPKAudioPlayerManager;
class CPKAuditionManager;
class CPKEffectManager;
class CPKAudioProcessRecorder;

// Runs each audio block through the player, the audition and the effect engine's stages. Its links
// are set once by start-up; until then blocks pass through as silence.
class CPKAudioProcessor : public CMBXSingleton<CPKAudioProcessor>
{
public:
    CPKAudioProcessor() = default;

    virtual CMBXCriticalSection& getLock() { return getClassLock(); }

    // [message] Start-up wiring.
    void setLinks (CPKAudioPlayerManager* player, CPKAuditionManager* audition, CPKEffectManager* effects,
                   CPKAudioProcessRecorder* recorder) noexcept;
    CPKAudioPlayerManager* getPlayerManager() const noexcept { return playerManager.load(); }
    CPKAuditionManager* getAuditionManager() const noexcept { return auditionManager.load(); }
    CPKEffectManager* getEffectManager() const noexcept { return effectManager.load(); }
    CPKAudioProcessRecorder* getRecorder() const noexcept { return recorder.load(); }

    // [message] Block size and sample rate of the device, before the first block.
    void prepare (int blockSize, double sampleRate) noexcept;
    int getBlockSize() const noexcept { return blockSize.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    // [any] While set, every block goes out as silence; shutdown sets it once playback has stopped.
    void setOutputSilenced (bool silenced) noexcept { outputSilenced.store (silenced); }
    bool isOutputSilenced() const noexcept { return outputSilenced.load(); }

    // [audio] One block, in place. Until the processing stages exist the output is silence.
    void processBlock (float* const* outputs, int numOutputs, int numFrames) noexcept;

private:
    std::atomic<CPKAudioPlayerManager*> playerManager { nullptr };
    std::atomic<CPKAuditionManager*> auditionManager { nullptr };
    std::atomic<CPKEffectManager*> effectManager { nullptr };
    std::atomic<CPKAudioProcessRecorder*> recorder { nullptr };
    std::atomic<int> blockSize { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<bool> outputSilenced { false };
};
