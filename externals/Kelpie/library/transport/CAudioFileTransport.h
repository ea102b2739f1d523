/*
 * Defines the common control surface of players and recorders: a derived class supplies rendering,
 * transport control and position, and inherits neutral answers for winding, looping and markers.
 * One atomic state word links the control calls to the audio thread, and the queries here are
 * derived from it. Listeners hear of the end through notifyFinished, which derived classes call.
 */
#pragma once

#include "externals/Kelpie/library/transport/CZdcListenerOwner.h"

#include <atomic>

class CAudioFileTransport;
class CDynamicControl;
class CMarker;

class CAudioFileTransportListener
{
public:
    virtual ~CAudioFileTransportListener() = default;
    // Runs synchronously on whichever thread calls notifyFinished, so a listener must be prepared
    // for that thread.
    virtual void transportFinished (CAudioFileTransport* transport) = 0;
};

// The play, stop, wind, preview, locate and marker operations that every file player and recorder
// offers its owner, with one state word. render is the only call of the audio thread.
class CAudioFileTransport : public CZdcListenerOwner<CAudioFileTransportListener>
{
public:
    // One word serves players and recorders alike: stateReady and stateRecording mark record mode,
    // and the remaining non-zero values count as running.
    enum State
    {
        stateStopped = 0, // a recorder: closed
        statePlaying = 1,
        stateReady = 2,
        stateRecording = 3,
        stateFastForward = 4,
        stateRewind = 5,
        statePreviewAhead = 6,
        statePreviewBehind = 7
    };

    ~CAudioFileTransport() override = default;

    // [audio] Fills out and answers the frames that came from the file.
    virtual int render (const float** in, float** out, int frames) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void stopAndRewind() = 0;
    virtual void fastForward() {}
    virtual void rewind() {}
    virtual void previewAhead() {}
    virtual void previewBehind() {}
    // By default a locate is ignored and the unchanged position returned, so a caller should use
    // the result rather than assume that the request was met.
    virtual double setPositionSeconds (double) { return getPositionSeconds(); }
    virtual double setPositionPercent (double) { return getPositionPercent(); }
    virtual bool setLoop (bool) { return false; }
    // The array needs room for one value per channel. In the DSD player and the recorders, reading
    // restarts the peak at -200 dB, so two pollers would take peaks from each other.
    virtual void getLevels (float* decibels) = 0;
    virtual double getPositionSeconds() = 0;
    virtual double getPositionPercent() = 0;
    virtual double getBufferFillPercent() = 0;
    virtual bool isLoop() { return false; }
    virtual bool isLoopEndReached() { return false; }
    virtual bool isLoopStartReached() { return false; }
    virtual CMarker* getMarker() = 0;
    virtual bool gotoMarker (int) { return false; }
    virtual bool gotoNextMarker() { return false; }
    virtual bool gotoPreviousMarker() { return false; }
    virtual int getMarkerIndex();
    virtual CDynamicControl* getDynamicControl() { return nullptr; }

    // The acquire load pairs with the release store in setState: a thread that sees a new state
    // also sees what was written before it was set.
    int getState() const noexcept { return state.load (std::memory_order_acquire); }
    // The state is read twice, so a change in between can mix two states: going from ready to
    // stopped may briefly answer true.
    bool isRunning() const noexcept { return getState() != stateStopped && getState() != stateReady; }
    bool isRecordMode() const noexcept { return getState() == stateReady || getState() == stateRecording; }
    bool isFastForwarding() const noexcept { return getState() == stateFastForward; }
    bool isRewinding() const noexcept { return getState() == stateRewind; }
    bool isPreviewingAhead() const noexcept { return getState() == statePreviewAhead; }
    bool isPreviewingBehind() const noexcept { return getState() == statePreviewBehind; }
    // Needs the stopped state as well as position zero, so a recorder that is ready but empty is
    // not at its start.
    bool isAtStart();
    void getPositionHms (int* hours, int* minutes, float* seconds);
    void setPositionHms (int hours, int minutes, float seconds);

protected:
    // The derived class picks the first state; the recorder base passes stateReady, so it can
    // record without a state change first.
    explicit CAudioFileTransport (int initialState) : state (initialState) {}
    // A plain store with no check of the old state. Callers that test getState first, as the
    // recorder's play does, are not atomic across the two steps.
    void setState (int s) noexcept { state.store (s, std::memory_order_release); }
    void notifyFinished();

private:
    std::atomic<int> state;
};
