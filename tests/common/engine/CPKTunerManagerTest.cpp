/*
 * Feeds the tuner manager from a fake stage whose note and deviation the test sets, calls poll by
 * hand and compares the listener calls, logged as text in the order they arrive. The module
 * notifications are first called directly with a null engine; the last test lets a real engine
 * send them.
 */
#include "common/engine/CPKTunerManager.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

using namespace enginetest;

namespace
{
// A tuner stage whose meters the test sets: 1 the note, 2 the deviation in semitones.
class FakeTuner : public AudioEffectX
{
public:
    FakeTuner() : AudioEffectX (nullptr, 1, 1) {}
    VstIntPtr vendorSpecific (VstInt32 selector, VstIntPtr index, void* ptr, float) noexcept override
    {
        // Selector 4 reads one meter into the caller's float, chosen by index; other selectors
        // leave the caller's memory alone.
        if (selector == 4 && ptr != nullptr)
            *static_cast<float*> (ptr) = index == 1 ? note : index == 2 ? deviation : 0.0f;
        return 0;
    }
    // -1 stands for no note found.
    float note = -1.0f;
    float deviation = 0.0f;
};

struct TunerLog : CPKTunerManagerListener
{
    std::vector<std::string> events;
    void pitchDetected (CPKTunerManager*) override { events.push_back ("pitch"); }
    void noPitch (CPKTunerManager*) override { events.push_back ("noPitch"); }
    void noteChanged (CPKTunerManager*, int n, int p) override
    {
        events.push_back ("note " + std::to_string (n) + " " + std::to_string (p));
    }
    void centsChanged (CPKTunerManager*, float c, float p) override
    {
        events.push_back ("cents " + juce::String (c, 2).toStdString() + " " + juce::String (p, 2).toStdString());
    }
};

class TunerManager : public ::testing::Test
{
protected:
    TunerManager() { juce::MessageManager::getInstance(); }
    ~TunerManager() override { juce::MessageManager::deleteInstance(); }
    void SetUp() override
    {
        tuner = std::make_unique<CPKTunerManager> (nullptr, &unit);
        tuner->addListener (&log);
    }
    void TearDown() override
    {
        // The manager must go here: the fixture's destructor deletes the message manager before
        // the members are destroyed.
        tuner->removeListener (&log);
        tuner.reset();
    }
    FakeTuner unit;
    TunerLog log;
    std::unique_ptr<CPKTunerManager> tuner;
};
} // namespace

// The needle rests at -50, and a missing pitch is news only after one was found.
TEST_F (TunerManager, NoPitchAtStartTellsNothing)
{
    EXPECT_TRUE (tuner->isPolling());
    tuner->poll();
    tuner->poll();
    EXPECT_TRUE (log.events.empty());
    EXPECT_FLOAT_EQ (tuner->cents, -50.0f);
}

// A deviation of 0.1 semitone aims at 10 cents, and each poll closes a tenth of the gap: -50 + 6 =
// -44, then -44 + 5.4 = -38.6, then -38.6 + 4.86 = -33.74. Events give the new value, then the
// previous one.
TEST_F (TunerManager, AFoundNoteGlidesTheNeedle)
{
    unit.note = 9.0f;
    unit.deviation = 0.1f;
    tuner->poll();
    EXPECT_EQ (log.events, (std::vector<std::string> { "pitch", "note 9 -1", "cents -44.00 -50.00", "cents -44.00 -50.00" }));
    EXPECT_TRUE (tuner->hasPitch);
    tuner->poll();
    EXPECT_NEAR (tuner->cents, -38.6f, 1e-4);
    tuner->poll();
    EXPECT_NEAR (tuner->cents, -33.74f, 1e-4);

    // The note lost: noPitch only, then the needle glides back.
    log.events.clear();
    unit.note = -1.0f;
    tuner->poll();
    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events[0], "noPitch");
    EXPECT_FALSE (tuner->hasPitch);
    for (const auto& e : log.events)
        EXPECT_EQ (e.rfind ("note", 0), std::string::npos);
}

TEST_F (TunerManager, SmoothingClampsUnsmoothedDoesNot)
{
    unit.note = 2.0f;
    unit.deviation = 0.7f;
    // The gap shrinks to nine tenths with each poll, so after 200 the needle has settled at the
    // limit of 50.
    for (int i = 0; i < 200; ++i)
        tuner->poll();
    EXPECT_FLOAT_EQ (tuner->cents, 50.0f);
    tuner->smoothNeedle = false;
    // Without smoothing one poll takes the full 0.7 semitone, 70 cents.
    tuner->poll();
    EXPECT_FLOAT_EQ (tuner->cents, 70.0f);
    // A meter that is not a number reads as no pitch.
    unit.note = std::nanf ("");
    tuner->poll();
    EXPECT_EQ (tuner->getNote(), -1);
}

// Only bypassing module 0 stops the polling, and it reports noPitch even though no note was found.
// A change of selection does not resume it, but an activation does, here that of module 6.
TEST_F (TunerManager, BypassingTheTunerStopsPolling)
{
    tuner->moduleBypassed (nullptr, 3);
    EXPECT_TRUE (tuner->isPolling());
    EXPECT_TRUE (log.events.empty());
    tuner->moduleBypassed (nullptr, 0);
    EXPECT_FALSE (tuner->isPolling());
    EXPECT_EQ (log.events, (std::vector<std::string> { "noPitch" }));
    tuner->selectedModuleChanged (nullptr, 0, 3);
    EXPECT_FALSE (tuner->isPolling());
    tuner->moduleActivated (nullptr, 6);
    EXPECT_TRUE (tuner->isPolling());
    // Numbers outside the twelve notes are never sharp.
    EXPECT_FALSE (isSharpNote (-1));
    EXPECT_FALSE (isSharpNote (13));
    EXPECT_TRUE (isSharpNote (6));
    EXPECT_FALSE (isSharpNote (4));
}

// Nothing is passed on by hand here: the manager must hear of the bypass from the engine it was
// given. It is declared last so that it is destroyed before that engine.
TEST_F (TunerManager, FollowsTheEnginesTunerModule)
{
    Resources resources;
    TestEngine engine;
    CPKTunerManager followed (&engine, engine.getEffect (0, 0, -1));
    EXPECT_TRUE (followed.isPolling());
    engine.setModuleBypassed (0, true);
    EXPECT_FALSE (followed.isPolling());
    engine.setModuleActive (0, true);
    EXPECT_TRUE (followed.isPolling());
}
