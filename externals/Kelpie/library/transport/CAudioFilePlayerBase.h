#pragma once

#include "externals/Kelpie/library/transport/CAudioFileTransport.h"
#include "externals/Kelpie/library/transport/CCriticalSection.h"
#include "externals/Kelpie/library/transport/CThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAudioPlayerInput;
class CDynamicControl;

// What the file players share: a decoding thread that fills an output ring ahead of the audio thread,
// and the transport over it. Three threads meet here: the owner's control thread (input, rate, locates,
// commands), the decoding thread (run) and the audio thread (render). The audio thread never waits:
// it only try-locks the output lock and plays silence while a locate holds it. A locate takes the
// decoder lock, then the output lock inside it; no path takes them the other way round.
class CAudioFilePlayerBase : public CThread, public CAudioFileTransport
{
public:
    static constexpr unsigned maxChannels = 2;

    explicit CAudioFilePlayerBase (unsigned short channels);
    ~CAudioFilePlayerBase() override;

    bool start (int priority) override;
    // [control] Stops the thread and takes the input (not owned; kept alive by the caller until the
    // next setInput or close). False, with nothing changed, when the decoding thread did not end, or
    // for an input that reports a rate of 0 (the player is then left without input).
    virtual bool setInput (CAudioPlayerInput* input);
    // [control] A rate of 0 or below is refused; answers the rate in force.
    virtual float setOutputSampleRate (float hz);
    // [control] False when the decoding thread did not end; the input is then still in use.
    bool close();
    bool isInputOpen();

    // [audio]
    int render (const float** in, float** out, int frames) override;

    void play() override;
    void stop() override;
    void stopAndRewind() override;
    void fastForward() override;
    void rewind() override;
    void previewAhead() override;
    void previewBehind() override;
    // [control, decoding thread] Locates the input and drops the audio decoded ahead.
    double setPositionSeconds (double seconds) override;
    double setPositionPercent (double percent) override;
    bool setLoop (bool on) override;
    void getLevels (float* decibels) override;
    double getPositionSeconds() override;
    double getPositionPercent() override;
    bool isLoop() override { return loop.load (std::memory_order_relaxed); }
    bool isLoopEndReached() override;
    bool isLoopStartReached() override;
    CMarker* getMarker() override;
    bool gotoMarker (int index) override;
    bool gotoNextMarker() override;
    bool gotoPreviousMarker() override;
    int getMarkerIndex() override;
    CDynamicControl* getDynamicControl() override { return dynamicControl.get(); }

    unsigned short getChannelCount() const noexcept { return channels; }
    float getOutputSampleRate() const noexcept { return outputSampleRate.load (std::memory_order_relaxed); }
    bool isNoData() const noexcept { return noData.load (std::memory_order_acquire); }
    // [any] A render since the last locate came up short with the input read to its end (or its read
    // giving nothing): the input has no more to give, and what a caller still wants is silence. A
    // short render while the decoder is merely late leaves it clear.
    bool isInputSpent() const noexcept { return inputSpent.load (std::memory_order_acquire); }

protected:
    // [audio] Reads from the ring under a try-lock of the output lock.
    virtual unsigned readOutput (float** out, unsigned frames) noexcept = 0;
    virtual void configureConverter() = 0;
    virtual void fillSilence (float** out, unsigned frames, unsigned offset) noexcept = 0;
    virtual int getThreadPriority() const { return 3; }
    virtual bool isEndReached() = 0;
    // Moves the input and drops what was decoded ahead; the transport's tail follows in setPositionSeconds.
    // The file is moved under the decoder lock alone; the audio thread is kept out (output lock) only
    // while dropDecoded empties the ring and restarts what follows the file.
    void locateInput (double seconds);
    virtual void dropDecoded (double seconds) = 0;

    // [decoding thread] Carries out what render flagged at the end of a preview.
    bool finishPreviewIfDue();
    // [decoding thread] The loop both players run: ends of input, previews, and one block whenever the
    // ring has room for it; flushOutput on the way out.
    void runDecodingLoop();
    virtual bool hasRoomForBlock() = 0;
    virtual void decodeBlock() = 0;
    virtual void flushOutput() = 0;
    // [control, decoding thread] Playing or winding, the ring (readable units given) drained and the
    // input read to its end.
    bool endReachedWith (unsigned ringReadable);
    // [any] The input's channel pointers: one per input channel, ours first, null for those we drop,
    // so a reader never indexes past our array.
    float* const* inputChannels (float* const* ours);
    uint8_t* const* inputChannels (uint8_t* const* ours);

    CAudioPlayerInput* input = nullptr;
    std::unique_ptr<CDynamicControl> dynamicControl;
    const unsigned short channels;
    std::atomic<int> inputSampleRate { 2822400 };
    std::atomic<float> outputSampleRate { 44100.0f };
    std::atomic<int> outputFramesSinceJump { 0 };
    std::atomic<int> decodedFramesSinceJump { 0 };
    std::atomic<double> basePosition { 0.0 };
    std::atomic<int64_t> framesOutput { 0 };
    std::atomic<bool> noData { true };
    // Set by the decoding thread once the input gave its last frame (or a read gave nothing), after
    // that frame is in the ring; cleared by a locate and a new input.
    std::atomic<bool> inputAtEnd { false };
    std::atomic<bool> inputSpent { false };
    std::atomic<bool> loop { false };
    std::atomic<int> previewFramesLeft { 0 };
    std::atomic<double> previewReturnPosition { 0.0 };
    std::atomic<double> lastMarkerPosition { -1.0 };
    // Length and presence of the input as the audio thread may read them, without touching the input.
    std::atomic<double> inputLength { 0.0 };
    std::atomic<bool> hasInput { false };
    // Set by render when a preview ends (the state it ended in); taken by the decoding thread.
    std::atomic<int> previewEnded { 0 };
    // A fade position render asks for while winding, applied under the output lock.
    std::atomic<bool> fadePositionPending { false };
    std::atomic<double> fadePosition { 0.0 };

    CCriticalSection decoderLock;
    CCriticalSection outputLock;

private:
    std::vector<float*> channelPointers;
    std::vector<uint8_t*> byteChannelPointers;
};
