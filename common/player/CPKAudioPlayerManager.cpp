/*
 * Builds and tears down the music player, carries its settings to and from the preferences, passes
 * marker events and posted messages on, and prepares conversion to and from the device's rate.
 * Both constructors end in one setup routine that makes the buffers, file player and rings before
 * it starts the threads that may use them. The destructor goes the other way: it stops the
 * manager's thread first, saves the settings, and then frees what that thread used. State shared
 * between threads is guarded by the player lock or held in atomics, and a semaphore wakes the
 * manager's thread.
 */
#include "common/player/CPKAudioPlayerManager.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibData.h"
#include "common/player/CPKEffectChanger.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "common/audio/CPKAudioRecorder.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/transport/CAudioFilePlayerPcmOutput.h"
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>
#include <cstring>

namespace
{
// The player asks the engine for its guitar canceller as unit kind 4 with no module and no model.
constexpr int sieveKind = 4;
// Without a Sieve unit nothing delays the processed ring.
constexpr int noSieveLatency = 0;
} // namespace

CPKAudioPlayerManager::CPKAudioPlayerManager() : juce::Thread ("CPKAudioPlayerManager")
{
    construct (CPKEffectManager::instance(), std::make_unique<CPKRubberBandStretcher> (2, outputRate, maxBlock));
}

CPKAudioPlayerManager::CPKAudioPlayerManager (CPKEffectManager* e, std::unique_ptr<CPKTimeStretcher> s)
    : juce::Thread ("CPKAudioPlayerManager")
{
    construct (e, std::move (s));
}

void CPKAudioPlayerManager::construct (CPKEffectManager* e, std::unique_ptr<CPKTimeStretcher> s)
{
    // The semaphore must exist before the listener is added, because the listener's exit callback
    // posts to it.
    sem_init (&wakeSemaphore, 0, 0);
    juce::Thread::addListener (&exitWaker);
    engine = e;
    stretcher = std::move (s);
    // A default-constructed juce::Uuid is a new random ID, so this one is not null before a song
    // is loaded, while currentSongId is.
    currentSongOriginalId = juce::Uuid();
    effectChanger = std::make_unique<CPKEffectChanger>();

    loadSettings();
    initRecordingFormat();

    if (engine != nullptr)
        sieveUnit = engine->getEffect (sieveKind, -1, -1);
    // A negative initialDelay counts as no delay.
    latency = sieveUnit != nullptr ? std::max (0, static_cast<int> (sieveUnit->getAeffect()->initialDelay)) : noSieveLatency;
    // With a latency of 0, readAhead is 18432 and the capacity 18432 + 9216 = 27648. From a
    // latency above 9216 the first term of the capacity wins: 10000 gives a readAhead of 28432 and
    // a capacity of 38432 instead of 37648.
    const int readAhead = std::max (latency + fillGoal, 2 * latency);
    // The plain ring holds the latency's pre-roll plus up to one read beyond the fill goal.
    const int capacity = std::max (readAhead + latency, latency + fillGoal + largestRead);

    // One allocation holds four runs of 9216 frames: plain left and right, then processed left and
    // right. The pointers below go into the vector, so resizing it later would leave them
    // dangling.
    blockStorage.assign (static_cast<size_t> (4 * largestRead), 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        plainBlock[c] = blockStorage.data() + c * largestRead;
        processedBlock[c] = blockStorage.data() + (2 + c) * largestRead;
    }
    stretchStorage.assign (static_cast<size_t> (6 * stretchBufferFrames), 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        stretchInput[c] = stretchStorage.data() + c * stretchBufferFrames;
        switchA[c] = stretchStorage.data() + (2 + c) * stretchBufferFrames;
        switchB[c] = stretchStorage.data() + (4 + c) * stretchBufferFrames;
    }
    tailStorage.assign (static_cast<size_t> (2 * loopFadeFrames), 0.0f);
    for (int c = 0; c < 2; ++c)
        loopTail[c] = tailStorage.data() + c * loopFadeFrames;

    filePlayer = std::make_unique<CAudioFilePlayerPcmOutput> (static_cast<unsigned short> (channels));
    filePlayer->setOutputSampleRate (static_cast<float> (outputRate));
    filePlayer->setLoop (true);

    plainRing = std::make_unique<CMBXRingBuffer<float>> (channels, capacity);
    sieveRing = std::make_unique<CMBXRingBuffer<float>> (channels, capacity);
    resyncReadAhead();

    effectChanger->setTargets (engine, dataProvider);
    effectChanger->startThread();
    // Started last, since run() may touch anything built above as soon as the thread exists.
    startThread (juce::Thread::Priority::high);
}

CPKAudioPlayerManager::~CPKAudioPlayerManager()
{
    signalThreadShouldExit();
    wakeThread();
    // A timeout of -1 waits as long as it takes, so the thread is never killed while it holds a
    // lock or is halfway through a pass.
    stopThread (-1);
    juce::Thread::removeListener (&exitWaker);
    saveSettings();
    {
        CMBXScopedLock guard (getClassLock());
        stopRecording();
        clearPendingSong (true);
        if (sourceList != nullptr)
            sourceList->release();
        sourceList = nullptr;
    }
    filePlayer->close();
    // The file player goes before currentInput, the input it may still be reading from.
    filePlayer.reset();
    currentInput.reset();
    effectChanger.reset();
    // Only now can nothing on the manager's thread wait here, and the exit listener that posts is
    // gone too.
    sem_destroy (&wakeSemaphore);
}

void CPKAudioPlayerManager::setDataProvider (CPKDataProvider* provider)
{
    CMBXScopedLock guard (getClassLock());
    dataProvider = provider;
    effectChanger->setTargets (engine, provider);
}

void CPKAudioPlayerManager::wakeThread() noexcept
{
    // sem_post is lock-free and may be called from the audio thread; a few extra posts only cost
    // a few extra passes.
    int value = 0;
    // Five waiting posts are enough: at a count of 4 one more is added, at 5 the call returns.
    // Skipping loses no wake-up, because the posts already waiting still bring further passes.
    if (sem_getvalue (&wakeSemaphore, &value) == 0 && value > 4)
        return;
    sem_post (&wakeSemaphore);
}

void CPKAudioPlayerManager::loadSettings()
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr)
        return;
    // Every value is read before the first setter runs, so nothing a setter does can change what
    // is loaded.
    const bool newShuffle = prefs->getBoolValue ("Player", "Settings", "Shuffle", false);
    const bool newLoop = prefs->getBoolValue ("Player", "Settings", "Loop", false);
    const bool newAuto = prefs->getBoolValue ("Player", "Settings", "AutoChange", true);
    const int newRepeat = prefs->getIntValue ("Player", "Settings", "Repeat", 0);
    // The current value is the fallback here, so a missing key leaves the switch as it is.
    const bool newPitchOn = prefs->getBoolValue ("Player", "Settings", "PitchChange", pitchChangeOn.load());
    const bool newTempoOn = prefs->getBoolValue ("Player", "Settings", "TempoChange", tempoChangeOn.load());
    setShuffle (newShuffle);
    setLoopEnabled (newLoop);
    setMarkerPlayback (newAuto);
    setRepeatMode (newRepeat); // a value outside 0 to 2 is ignored
    pitchChangeOn.store (newPitchOn);
    tempoChangeOn.store (newTempoOn);
}

void CPKAudioPlayerManager::saveSettings()
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr)
        return;
    prefs->setIntValue ("Player", "Settings", "Shuffle", shuffle.load() ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "Loop", loopOn.load() ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "AutoChange", autoChange.load() ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "Repeat", repeatMode.load());
    prefs->setIntValue ("Player", "Settings", "PitchChange", pitchChangeOn.load() ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "TempoChange", tempoChangeOn.load() ? 1 : 0);
    onSettingsSaved();
}

void CPKAudioPlayerManager::initRecordingFormat()
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr)
        return;
    const int fallback = prefs->getIntValue ("Recording", "Settings", "DefaultFormatWin", 0);
    // Writes the format back even when it was already set, which changes nothing then. With no
    // Format and a DefaultFormatWin of 2, Format becomes 2; an existing 1 stays 1.
    prefs->setIntValue ("Recording", "Settings", "Format", prefs->getIntValue ("Recording", "Settings", "Format", fallback));
}

void CPKAudioPlayerManager::setCommandStateSink (std::function<void (int, bool)> sink)
{
    CMBXScopedLock guard (getClassLock());
    commandSink = std::move (sink);
}

void CPKAudioPlayerManager::updateCommandStates()
{
    // The query and the sink both run with the player lock held, so neither may wait for a thread
    // that needs it.
    CMBXScopedLock guard (getClassLock());
    if (! commandSink)
        return;
    // Anything but the stopped state keeps Play usable; while stopped, it needs a query that is
    // set and answers true.
    const bool canPlay = playState.load() != 0 || (songAvailable && songAvailable());
    commandSink (200, canPlay);
    commandSink (204, ! currentSongId.isNull());
    commandSink (205, ! currentSongId.isNull());
}

void CPKAudioPlayerManager::handleMessage (const juce::Message& message)
{
    if (const auto* alert = dynamic_cast<const AlertMessage*> (&message))
    {
        // The owner pointer is only compared, never followed.
        if (alert->owner == this && alertSink)
            alertSink (alert->titleKey, alert->messageKey, alert->fills);
        return;
    }
    // Only our own stop request, and only while it is pending.
    const auto* request = dynamic_cast<const StopRecordingMessage*> (&message);
    if (request == nullptr || request->owner != this || request->code != stopMessageCode || ! stopMessagePending.load())
        return;
    // Cleared before stopping, so a second copy of the same request finds nothing pending and is
    // dropped.
    stopMessagePending.store (false);
    stopRecording();
}

void CPKAudioPlayerManager::currentMarkerChanged (CPKSeqPlayer*, int index, juce::Uuid id)
{
    // Listeners get the manager in place of the sequence as sender. The lambda captures by
    // reference, so the listener calls must finish before notify returns; the other marker
    // callbacks rely on this too.
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.currentMarkerChanged (this, index, id); });
}

void CPKAudioPlayerManager::markerAdded (CPKSeqPlayer*, int index, juce::Uuid id)
{
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.markerAdded (this, index, id); });
}

void CPKAudioPlayerManager::markerRemoved (CPKSeqPlayer*, int index, juce::Uuid id)
{
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.markerRemoved (this, index, id); });
}

void CPKAudioPlayerManager::markerFlagsChanged (CPKSeqPlayer*, int index, juce::Uuid id)
{
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.markerFlagsChanged (this, index, id); });
}

void CPKAudioPlayerManager::setDeviceSampleRate (double rate)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates; a
    // refused rate changes nothing.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;
    // The engine gives every unit the device's rate; the Sieve works on the music before it is
    // converted, at the player's own rate.
    if (sieveUnit != nullptr)
        sieveUnit->setSampleRate (static_cast<float> (outputRate));
    const auto device = static_cast<unsigned> (std::lround (rate));
    // Switched off before the buffers are touched, and left off by the early return when the
    // rounded rate is 44100.
    converting.store (false, std::memory_order_release);
    deviceRate.store (rate);
    if (device == static_cast<unsigned> (outputRate))
        return;
    if (rateConverter == nullptr)
        rateConverter = std::make_unique<CRealTimeFsConverterPcmOutput> (channels);
    rateConverter->setSampleRates (static_cast<unsigned> (outputRate), device);
    rateConverter->reset();
    // The interpolator gives at most ceil(frames x out / in) + 1 frames a call.
    const int outCapacity = static_cast<int> (std::ceil (rateChunk * rate / outputRate)) + 8;
    rateStorage.assign (static_cast<size_t> (2 * (rateChunk + outCapacity)), 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        rateIn[c] = rateStorage.data() + c * rateChunk;
        rateOut[c] = rateStorage.data() + 2 * rateChunk + c * outCapacity;
    }
    // Converted frames left from the previous rate are dropped, as their storage has just been
    // replaced.
    rateOutFrames = rateOutRead = 0;
    if (recordConverter == nullptr)
        recordConverter = std::make_unique<CRealTimeFsConverterPcmOutput> (channels);
    // The opposite direction: at 48000, 1024 device frames become about 941, and the capacity is
    // 949.
    recordConverter->setSampleRates (device, static_cast<unsigned> (outputRate));
    recordConverter->reset();
    const int recordCapacity = static_cast<int> (std::ceil (recordChunk * outputRate / rate)) + 8;
    recordStorage.assign (static_cast<size_t> (2 * recordCapacity), 0.0f);
    for (int c = 0; c < 2; ++c)
        recordOut[c] = recordStorage.data() + c * recordCapacity;
    // Set last with release order, so a thread that reads true with acquire also sees the finished
    // converters and pointers.
    converting.store (true, std::memory_order_release);
}
