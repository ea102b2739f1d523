/*
 * Checks the engine's units from outside: what the count-in takes as a start, by MIDI note or by
 * taps in the audio, what the parameter getters report, and how bad numbers and pedal events are
 * handled. Work crosses threads in several tests. A recording request is served on the engine's
 * own thread, so the tests wait on a counter with a condition variable instead of looking once.
 * Pedal events go to a message poster, which the pedal test replaces with a queue that it empties
 * itself, so that it decides when they are applied.
 */
#include "EngineTestSupport.h"

#include "platform/vst/VstEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace enginetest;

namespace
{
// Only the program is checked here; a test that processes audio must set the rate and block size
// and prepare the effects itself.
class EngineUnits : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (engine.program(), nullptr); }

    // Plays the part of the count-in unit calling its host: the static callback gets the
    // count-in's own AEffect and a list of at most one event. The list and the event live on the
    // stack, so they are valid only during the call.
    VstIntPtr sendEvent (VstInt32 opcode, unsigned char status, unsigned char key, unsigned char velocity,
                         VstInt32 type = kVstMidiType, bool empty = false)
    {
        VstMidiEvent midi;
        midi.type = type;
        midi.midiData[0] = static_cast<char> (status);
        midi.midiData[1] = static_cast<char> (key);
        midi.midiData[2] = static_cast<char> (velocity);
        VstEvents events;
        // The pointer below is filled in even for an empty list, so the count alone tells the
        // receiver that there is nothing to read.
        events.numEvents = empty ? 0 : 1;
        // VST event types share their leading fields, so the receiver reads the type through
        // VstEvent before it treats the data as MIDI.
        events.events[0] = reinterpret_cast<VstEvent*> (&midi);
        auto* countIn = engine.getEffect (12, -1, -1);
        return CPKEffectManager::hostCallback (countIn->getAeffect(), opcode, 0, 0, &events, 0.0f);
    }

    Resources resources;
    TestEngine engine;
};

// Waits for the recording starter, which runs on the engine's thread.
struct StartCounter
{
    std::mutex lock;
    std::condition_variable changed;
    int starts = 0;
    void start()
    {
        std::lock_guard<std::mutex> guard (lock);
        ++starts;
        changed.notify_all();
    }
    // Read under the lock: the engine's thread writes the count while the test looks.
    int count()
    {
        std::lock_guard<std::mutex> guard (lock);
        return starts;
    }
    // True as soon as n starts have been counted, false after ten seconds. The condition is tested
    // before sleeping, so a start that came before the call is not missed.
    bool waitFor (int n)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (10), [&] { return starts >= n; });
    }
};
} // namespace

// Each ignored row differs in just one point from the accepted message (opcode 8, status 0x90, key
// 0x5A, velocity 0x7F), so a failure names the check that let it through.
TEST_F (EngineUnits, OnlyTheStartNoteRaisesTheRecordingRequest)
{
    // Keep the engine's thread from consuming the request: nobody is armed, but the thread serves
    // any request, so check the request through the starter instead.
    StartCounter counter;
    engine.setRecordingStarter ([&] { counter.start(); });
    const struct
    {
        const char* what;
        VstInt32 opcode;
        unsigned char status, key, velocity;
        VstInt32 type;
        bool empty;
    } ignored[] = {
        { "velocity 0x7E", 8, 0x90, 0x5A, 0x7E, kVstMidiType, false },
        { "key 0x5B", 8, 0x90, 0x5B, 0x7F, kVstMidiType, false },
        { "note-off", 8, 0x80, 0x5A, 0x7F, kVstMidiType, false },
        { "system exclusive", 8, 0xF0, 0x5A, 0x7F, kVstMidiType, false },
        { "not a MIDI event", 8, 0x90, 0x5A, 0x7F, 2, false },
        { "empty list", 8, 0x90, 0x5A, 0x7F, kVstMidiType, true },
        { "another opcode", 1, 0x90, 0x5A, 0x7F, kVstMidiType, false },
    };
    for (const auto& e : ignored)
    {
        SCOPED_TRACE (e.what);
        EXPECT_EQ (sendEvent (e.opcode, e.status, e.key, e.velocity, e.type, e.empty), 0);
        EXPECT_FALSE (engine.isStartRecordingRequested());
    }
    // The callback answers 0 here as it does for ignored events, so only the starter shows that
    // the note was accepted.
    EXPECT_EQ (sendEvent (8, 0x90, 0x5A, 0x7F), 0);
    ASSERT_TRUE (counter.waitFor (1)) << "the engine's thread never served the request";
    EXPECT_FALSE (engine.isStartRecordingRequested());
    // Exactly one start also covers the rows above: a request that was raised and served too fast
    // for the flag to be seen would have been counted.
    EXPECT_EQ (counter.count(), 1);
}

TEST_F (EngineUnits, ACountInStartsTheRecordingThroughTheFirstStage)
{
    StartCounter counter;
    engine.setRecordingStarter ([&] { counter.start(); });
    engine.setSampleRateAllEffects (44100.0);
    engine.setBlockSizeAllEffects (256);
    engine.prepareAllEffects();

    // The second output starts at 1.0 so that the silence check proves the stage wrote zeros, not
    // that the buffer was already empty.
    std::vector<float> in (256), out0 (256), out1 (256, 1.0f);
    float* ins[] = { in.data() };
    // One input and two outputs; the click is read from the second output.
    float* outs[] = { out0.data(), out1.data() };
    // Not armed: the count-in does not listen and its click output is silent.
    engine.processStage (12, ins, outs, 256);
    EXPECT_EQ (out1[10], 0.0f);

    engine.setCountInArmed (true);
    // Sharp taps half a second apart (the detector takes the first as its reference), then a quiet guitar while the count runs on.
    const int beat = 22050;
    long frame = 0;
    // 600 blocks of 256 frames are about 3.5 seconds at 44100 Hz, enough for all six taps, and the
    // limit keeps a missed count-in from looping for ever.
    for (int block = 0; block < 600 && counter.count() == 0; ++block)
    {
        for (int i = 0; i < 256; ++i, ++frame)
        {
            // The frame number runs on across blocks because a beat is not a whole number of them:
            // the second tap, at frame 22050, begins at sample 34 of block 86.
            const long inBeat = frame % beat;
            // Six bursts of 200 frames, about 4.5 ms each, at the start of beats 0 to 5.
            const bool tap = frame < 6L * beat && inBeat < 200;
            in[static_cast<size_t> (i)] = tap ? 0.6f * std::sin (static_cast<float> (inBeat) * 0.3f) : 0.0f;
        }
        engine.processStage (12, ins, outs, 256);
        // The engine's thread may clear the request before it is seen here; the starter's count in
        // the loop condition catches that case.
        if (engine.isStartRecordingRequested())
            break;
    }
    ASSERT_TRUE (counter.waitFor (1)) << "the count-in never asked for the recording";
    EXPECT_FALSE (engine.isCountInArmed()) << "a served start disarms the count-in";
}

// The first number picks the kind of unit: 0 is a module of the chain, which needs the module
// number as well, and the others pass -1 for it. The parameter number follows the kind, except in
// the count getters, which take no parameter.
TEST_F (EngineUnits, UtilityUnitsReportTheirParameterTables)
{
    juce::String text;
    // The Tuner stage: Calibration in Hz, 410 to 480, 440 at start.
    engine.getParameterName (text, 0, 0, 0);
    EXPECT_EQ (text, "Calibration");
    engine.getParameterUnit (text, 0, 0, 0);
    EXPECT_EQ (text, "Hz");
    EXPECT_FLOAT_EQ (engine.getParameterMin (0, 0, 0, -1), 410.0f);
    EXPECT_FLOAT_EQ (engine.getParameterMax (0, 0, 0, -1), 480.0f);
    EXPECT_FLOAT_EQ (engine.getParameterDefault (0, 0, 0), 440.0f);
    // The metronome: 5 user parameters of 15.
    EXPECT_EQ (engine.getNumProgramParameters (3, -1, -1), 5);
    EXPECT_EQ (engine.getNumParameters (3, -1, -1), 15);
    engine.getParameterName (text, 3, 0, -1);
    EXPECT_EQ (text, "TEMPO");
    EXPECT_FLOAT_EQ (engine.getParameterMin (3, 0, -1, -1), 20.0f);
    EXPECT_FLOAT_EQ (engine.getParameterMax (3, 0, -1, -1), 400.0f);
    EXPECT_FLOAT_EQ (engine.getParameterDefault (3, 0, -1), 120.0f);
    EXPECT_FLOAT_EQ (engine.getParameterStepSize (3, 3, -1), 0.1f);
    // The output mixer: channel 1 VOLUME 0..1 from 0.795276, PAN 0..127 from 64.
    EXPECT_FLOAT_EQ (engine.getParameterMax (8, 0, -1, -1), 1.0f);
    EXPECT_FLOAT_EQ (engine.getParameterDefault (8, 0, -1), 0.795276f);
    EXPECT_FLOAT_EQ (engine.getParameterMax (8, 1, -1, -1), 127.0f);
    EXPECT_FLOAT_EQ (engine.getParameterDefault (8, 1, -1), 64.0f);
    // The count-in: Sense 0..1, Count Volume 0..150 from 90, Timing in msec -500..0.
    engine.getParameterUnit (text, 12, 2, -1);
    EXPECT_EQ (text, "msec");
    EXPECT_FLOAT_EQ (engine.getParameterMin (12, 2, -1, -1), -500.0f);
    EXPECT_FLOAT_EQ (engine.getParameterMax (12, 1, -1, -1), 150.0f);
    // Without stored values the count-in gets 0.53, 90 and 0.
    EXPECT_NEAR (engine.getParameterValue (12, 0, -1), 0.53f, 1e-6);
    EXPECT_FLOAT_EQ (engine.getParameterValue (12, 1, -1), 90.0f);
    EXPECT_FLOAT_EQ (engine.getParameterValue (12, 2, -1), 0.0f);
    // Past the last record: the fixed defaults.
    EXPECT_FLOAT_EQ (engine.getParameterMax (0, 99, 0, -1), 10.0f);
    EXPECT_FLOAT_EQ (engine.getParameterMin (0, 99, 0, -1), 0.0f);
    engine.getParameterName (text, 0, 99, 0);
    EXPECT_EQ (text, "");
    // A kind beyond the last unit falls back to the same maximum as an unknown parameter.
    EXPECT_FLOAT_EQ (engine.getParameterMax (13, 0, -1, -1), 10.0f);
}

TEST_F (EngineUnits, EveryParameterOfEveryUnitIsConsistent)
{
    // Guards against passing with nothing tested, since units that are not there are skipped.
    int checked = 0;
    auto checkUnit = [&] (int kind, int module, int model)
    {
        // Put the model in place so that the "current unit" lookups reach it.
        if (kind == 0 && model >= 0)
            engine.selectModel (model, module, true, false, false, false, false);
        // Asked with model -1, the getters read whichever unit is current, hence the selection
        // above.
        if (engine.getEffect (kind, module, -1) == nullptr)
            return;
        const int count = engine.getNumParameters (kind, module, -1);
        // The user's parameters come first and the hidden ones follow. For the metronome, with 5
        // of 15, numbers 0 to 4 get the range and text checks, and 5 to 14 only the check of name
        // and limits.
        EXPECT_GE (count, engine.getNumProgramParameters (kind, module, -1));
        for (int p = 0; p < count; ++p)
        {
            SCOPED_TRACE (std::to_string (kind) + "/" + std::to_string (module) + "/" + std::to_string (model) + " p"
                          + std::to_string (p));
            const float lo = engine.getParameterMin (kind, p, module, -1);
            const float hi = engine.getParameterMax (kind, p, module, -1);
            const float def = engine.getParameterDefault (kind, p, module);
            EXPECT_LE (lo, hi);
            juce::String name, text;
            engine.getParameterName (name, kind, p, module);
            EXPECT_TRUE (name.isNotEmpty());
            // The user's parameters start inside their range and show a value; the hidden voicing
            // records behind them are the units' own business.
            if (p < engine.getNumProgramParameters (kind, module, -1))
            {
                EXPECT_GE (def, lo);
                EXPECT_LE (def, hi);
                engine.getParameterValueText (text, kind, p, module);
                EXPECT_TRUE (text.isNotEmpty());
            }
            ++checked;
        }
    };
    for (int module = 0; module < 9; ++module)
        for (int model = 0; model < CPKEffectTables::numModels (module); ++model)
            checkUnit (0, module, model);
    for (int kind = 1; kind <= 12; ++kind)
        checkUnit (kind, -1, -1);
    EXPECT_GT (checked, 0);
}

// Comparisons with NaN are false, so limiting a value to its range cannot be relied on to stop it.
// Values that are not finite must leave the old one in place.
TEST_F (EngineUnits, NanValuesAreRefused)
{
    const float before = engine.getParameterValue (3, 0, -1);
    engine.setParameterValue (3, 0, std::nan (""), -1, false);
    engine.setParameterValue (3, 0, INFINITY, -1, false);
    EXPECT_FLOAT_EQ (engine.getParameterValue (3, 0, -1), before);
    juce::String text;
    // A NaN gives empty text instead of a printed number.
    engine.getParameterValueTextFor (text, 3, 0, std::nan (""), -1);
    EXPECT_EQ (text, "");
    engine.setSampleRateAllEffects (std::nan (""));
    // This test sets no valid rate, so 44100 is what the unit had before the refused call.
    EXPECT_FLOAT_EQ (engine.getEffect (3, -1, -1)->getSampleRate(), 44100.0f);
}

TEST_F (EngineUnits, PedalEventsAreAppliedOnTheMessageThreadOnly)
{
    std::deque<std::function<void()>> queue;
    std::mutex queueLock;
    // Stores each function instead of running it. The lock is needed because the device thread
    // posts while the test thread reads the queue.
    engine.setMessagePoster (
        [&] (std::function<void()> fn)
        {
            std::lock_guard<std::mutex> guard (queueLock);
            queue.push_back (std::move (fn));
        });
    // Runs functions in posting order until none are left, including ones posted meanwhile.
    auto drain = [&]
    {
        for (;;)
        {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> guard (queueLock);
                if (queue.empty())
                    return;
                fn = std::move (queue.front());
                queue.pop_front();
            }
            // Called after the lock is released: a function that posts again would otherwise block
            // on the same mutex.
            fn();
        }
    };
    {
        // The amp's gain as the pedal's target, from 0 to 100.
        CMBXScopedLock guard (engine.getEngineLock());
        // The fields are target module, target parameter and the values at both ends of the
        // pedal's travel. They are written under the engine's lock because its other threads may
        // read them.
        engine.state().expPedal = { 3, 0, 0.0, 100.0 };
    }
    const auto& exp = engine.state().expPedal;
    const int module = exp.targetModule;
    const int param = exp.targetParam;
    const float before = engine.getParameterValue (0, param, module);

    std::thread device (
        [&]
        {
            // The two positions share one posted event and the toggle of pedal 0 adds another.
            // Pedal 5 posts nothing, which makes two.
            engine.setExpPedalPosition (40);
            engine.setExpPedalPosition (300); // newest wins, limited to 127
            engine.toggleControlPedal (0);
            engine.toggleControlPedal (5); // no such pedal
        });
    // After the join all posts are in the queue, so an unchanged value proves that nothing was
    // applied directly.
    device.join();
    EXPECT_FLOAT_EQ (engine.getParameterValue (0, param, module), before) << "applied on the device thread";
    {
        std::lock_guard<std::mutex> guard (queueLock);
        EXPECT_EQ (queue.size(), 2u) << "one position event (coalesced) and one toggle";
    }
    drain();
    // Position 300 is limited to 127, the end of the travel, which maps to 100. The older position
    // 40 would land far outside the tolerance.
    EXPECT_NEAR (engine.getParameterValue (0, param, module), static_cast<float> (exp.max), 0.5);
}
