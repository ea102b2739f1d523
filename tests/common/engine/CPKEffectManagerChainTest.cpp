/*
 * Drives the engine's effect chain from a single thread, with the test itself playing the audio
 * thread by calling processStage. Edits change the program state at once and may queue a chain
 * update; the audio side takes one queued update over at the end of a block, so a test has to run
 * blocks before it looks at what is heard. The fixture writes order and routing straight into the
 * state, puts fake units in place of real ones and records the engine's notifications as strings.
 * The last tests sweep a wah with a saw wave and compare spectra.
 */
#include "EngineTestSupport.h"
#include "tests/effects/pedal/SawOctaveBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace enginetest;

namespace
{
// Turns notifications into strings in the order they arrive, so that a whole sequence can be
// compared with a list. The module number follows the word, and a model change adds the model.
struct Recorder : CPKEffectListener
{
    std::vector<std::string> events;
    void moduleConnected (CPKEffectManager*, int m) override { events.push_back ("connected " + std::to_string (m)); }
    void moduleDisconnected (CPKEffectManager*, int m) override { events.push_back ("disconnected " + std::to_string (m)); }
    void moduleActivated (CPKEffectManager*, int m) override { events.push_back ("activated " + std::to_string (m)); }
    void moduleBypassed (CPKEffectManager*, int m) override { events.push_back ("bypassed " + std::to_string (m)); }
    void moduleOrderChanged (CPKEffectManager*, int m) override { events.push_back ("order " + std::to_string (m)); }
    void modelChanged (CPKEffectManager*, int m, int k) override
    {
        events.push_back ("model " + std::to_string (m) + " " + std::to_string (k));
    }
    void guitarProgramEdited (CPKEffectManager*) override { events.push_back ("edited"); }
    void guitarProgramUnedited (CPKEffectManager*) override { events.push_back ("unedited"); }
};

class EngineChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (engine.program(), nullptr) << "the template program was not applied";
        runBlock(); // the template's own queued change
        engine.addListener (&recorder);
    }
    void TearDown() override { engine.removeListener (&recorder); }

    // Index is the position and value is the module, so the array must hold 0 to 8 once each.
    // Nothing is queued: the audio keeps its order until an update is taken over.
    void setOrder (std::array<int32_t, 9> order)
    {
        CMBXScopedLock guard (engine.getEngineLock());
        engine.state().order = order;
    }
    // Writes the flags directly, without the notifications, queueing and resets that connectModule
    // and its relatives bring, so a test can set its starting point unseen.
    void setRouting (int module, bool connected, bool bypassed)
    {
        CMBXScopedLock guard (engine.getEngineLock());
        engine.state().modules[static_cast<size_t> (module)].isConnected = connected;
        engine.state().modules[static_cast<size_t> (module)].isBypassed = bypassed;
    }
    void runBlock()
    {
        // Left and right get 0.5 and the key on channel 2 gets 0.25, values the fakes can tell
        // apart. The inputs are refilled on each call, so a test with its own signal has to call
        // processStage itself.
        buffers.fill (0.5f, 0.5f, 0.25f);
        engine.processStage (0, buffers.inPtr.data(), buffers.outPtr.data(), buffers.frames);
    }
    // Takes every queued change over.
    void settle()
    {
        // One block takes over one update, so this loops until none is left; the limit of 64 ends
        // the loop even if the count never falls.
        for (int i = 0; i < 64 && engine.getPendingChainUpdates() > 0; ++i)
            runBlock();
    }
    // A fake in place of the module's current model.
    FakeUnit* installFake (int module, bool stereoUnit, float amount)
    {
        auto fake = std::make_unique<FakeUnit> (stereoUnit, amount);
        // The pointer is read before the move, which empties the unique_ptr. The engine owns the
        // fake from then on, and the caller may only look at it while the engine keeps it.
        auto* raw = fake.get();
        // The fake replaces the unit of the current model only, so it should go in after the test
        // has chosen its model.
        engine.exchangeModelUnit (module, engine.getCurrentModel (module), std::move (fake));
        return raw;
    }
    // Only the listed modules connected and active, in this order after the Tuner.
    void chainOf (std::vector<int> modules)
    {
        // For { 1, 6, 5 } the order becomes 0, 1, 6, 5, 2, 3, 4, 7, 8. The modules passed must be
        // different and lie in 1 to 8, since a repeated one would take a tenth place in an array
        // of nine.
        std::array<int32_t, 9> order {};
        std::vector<bool> used (9, false);
        size_t pos = 0;
        order[pos++] = 0;
        used[0] = true;
        for (int m : modules)
        {
            order[pos++] = m;
            used[static_cast<size_t> (m)] = true;
        }
        // The unlisted modules still need a place to keep the order complete; they follow in
        // rising order and are disconnected below.
        for (int m = 1; m < 9; ++m)
            if (! used[static_cast<size_t> (m)])
                order[pos++] = m;
        setOrder (order);
        for (int m = 1; m < 9; ++m)
            setRouting (m, std::find (modules.begin(), modules.end(), m) != modules.end(), false);
        // Neither setter above queues anything, so this update is what carries the new order and
        // routing to the audio.
        engine.queueChainUpdate (4);
        settle();
    }

    // Declaration order counts: the resources are built before the engine and outlive it, while
    // the recorder is destroyed before the engine and must be unregistered by then.
    Resources resources;
    TestEngine engine;
    Recorder recorder;
    ChainBuffers buffers { 64 };
};
} // namespace

TEST_F (EngineChain, AddressingBoundsKindsModulesAndModels)
{
    // A model above the range is bounded to the last one, 18 for the Amp, while a negative one, -7
    // as well as -1, means the active unit.
    EXPECT_EQ (engine.getEffect (0, 3, 25), engine.getEffect (0, 3, 18));
    EXPECT_NE (engine.getEffect (0, 3, 18), nullptr);
    EXPECT_EQ (engine.getEffect (0, 3, -7), engine.getEffect (0, 3, -1));
    EXPECT_EQ (engine.getEffect (0, 3, -1), engine.getActiveUnit (3));
    EXPECT_EQ (engine.getEffect (0, 0, 0), engine.getEffect (0, 0, -1));
    EXPECT_EQ (engine.getEffect (13, -1, -1), nullptr);
    EXPECT_EQ (engine.getEffect (0, 9, 0), nullptr);
    EXPECT_EQ (engine.getEffect (-1, 3, 0), nullptr);
    {
        CMBXScopedLock guard (engine.getEngineLock());
        engine.state().selectedModule = 3;
    }
    // With module -1 the selected module is used at its current model, and the 5 passed as model
    // does not count.
    EXPECT_EQ (engine.getEffect (0, -1, 5), engine.getEffect (0, 3, engine.getCurrentModel (3)));
    // Every unit of the build exists, and no unit is shared by the two pedal modules.
    for (int kind = 1; kind <= 12; ++kind)
        EXPECT_NE (engine.getEffect (kind, -1, -1), nullptr) << kind;
    for (int k = 0; k < 18; ++k)
    {
        ASSERT_NE (engine.getEffect (0, 1, k), nullptr);
        EXPECT_NE (engine.getEffect (0, 1, k), engine.getEffect (0, 2, k));
    }
    for (int module = 1; module < 9; ++module)
        for (int k = 0; k < CPKEffectTables::numModels (module); ++k)
            EXPECT_NE (engine.getEffect (0, module, k), nullptr) << module << "/" << k;
    auto* amp = engine.getEffect (0, 3, 4);
    // The object field is a void pointer, so it goes back to AudioEffect first and only then down
    // to AudioEffectX; a direct cast could give a wrong address.
    EXPECT_EQ (static_cast<AudioEffectX*> (static_cast<AudioEffect*> (amp->getAeffect()->object)), amp);
}

TEST_F (EngineChain, MoveFollowsTheCabinetRule)
{
    // Amp 3 and Cabinet 4 stay side by side. Module 7 sent to position 4 would land between them
    // and goes in front of the Amp, at 3. Module 2 sent to 3 comes from the other side, would also
    // split them, and goes behind the Cabinet, at 4.
    const struct
    {
        int module, position;
        std::array<int32_t, 9> expected;
        int newPosition;
    } cases[] = {
        { 7, 4, { 0, 1, 2, 7, 3, 4, 5, 6, 8 }, 3 },
        { 2, 3, { 0, 1, 3, 4, 2, 5, 6, 7, 8 }, 4 },
        { 8, 0, { 8, 0, 1, 2, 3, 4, 5, 6, 7 }, 0 },
        { 1, 8, { 0, 2, 3, 4, 5, 6, 7, 8, 1 }, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.module) + " to " + std::to_string (c.position));
        // Starting from the plain order makes a module's old position equal to its number, which
        // the check of oldPos relies on.
        setOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
        recorder.events.clear();
        // No position can be -9, so a value left at -9 shows that the call did not write it.
        int oldPos = -9, newPos = -9;
        const int before = engine.getPendingChainUpdates();
        EXPECT_TRUE (engine.moveModuleToPosition (c.module, c.position, &oldPos, &newPos, true, true));
        EXPECT_EQ (engine.state().order, c.expected);
        EXPECT_EQ (oldPos, c.module);
        EXPECT_EQ (newPos, c.newPosition);
        EXPECT_EQ (engine.getPendingChainUpdates(), before + 1);
        // Only the last event is compared, so other notifications may come before it.
        EXPECT_EQ (recorder.events.back(), "order " + std::to_string (c.module));
        EXPECT_EQ (engine.getModuleOrderPosition (c.module), c.newPosition);
    }
    // Onto its own position: nothing, outputs untouched.
    setOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    int oldPos = -9, newPos = -9;
    EXPECT_FALSE (engine.moveModuleToPosition (5, 5, &oldPos, &newPos, true, true));
    EXPECT_EQ (oldPos, -9);
    EXPECT_EQ (newPos, -9);
    // Out of range positions are refused rather than corrupting the order.
    EXPECT_FALSE (engine.moveModuleToPosition (5, 9, &oldPos, &newPos, true, true));
    EXPECT_FALSE (engine.moveModuleToPosition (5, -1, &oldPos, &newPos, true, true));
    EXPECT_EQ (engine.state().order, (std::array<int32_t, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST_F (EngineChain, AMoveReachesTheAudioOnlyThroughATakeover)
{
    setOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    engine.queueChainUpdate (2);
    settle();
    int a = 0, b = 0;
    // With both flags false the state is reordered but no update is queued, and the count after
    // the next block is still 0.
    engine.moveModuleToPosition (8, 0, &a, &b, false, false);
    runBlock();
    EXPECT_EQ (engine.getPendingChainUpdates(), 0);
    // Not queued: the audio keeps the old order until some later change is taken over.
    engine.queueChainUpdate (1);
    engine.queueChainUpdate (1);
    engine.queueChainUpdate (1);
    // The calls are counted and not merged: three equal requests need three blocks, one for each.
    EXPECT_EQ (engine.getPendingChainUpdates(), 3);
    runBlock();
    EXPECT_EQ (engine.getPendingChainUpdates(), 2);
    runBlock();
    runBlock();
    EXPECT_EQ (engine.getPendingChainUpdates(), 0);
}

TEST_F (EngineChain, ConnectAndBypassQueueOnlyWhenTheProcessedSetChanges)
{
    // Module 6 starts disconnected in the template; module 3 connected and active.
    setRouting (6, false, false);
    setRouting (3, true, false);
    engine.queueChainUpdate (1);
    settle();
    ASSERT_FALSE (engine.isEffectActive (0, 6));
    ASSERT_TRUE (engine.isEffectActive (0, 3));

    // The steps build on each other and cannot be reordered: each starts from the routing the one
    // before has left.
    struct Step
    {
        const char* what;
        std::function<void()> call;
        int queued;
        std::vector<std::string> events;
    };
    // A module is processed when it is connected and not bypassed. Module 6 goes from disconnected
    // to bypassed to connected but still bypassed, which never enters the chain; only the
    // activation makes it processed and queues one update.
    const Step steps[] = {
        { "disconnect a disconnected module", [this] { engine.disconnectModule (6, false); }, 0, {} },
        { "forced: told, nothing queued", [this] { engine.disconnectModule (6, true); }, 0, { "disconnected 6" } },
        { "bypass while disconnected", [this] { engine.setModuleBypassed (6, false); }, 0, { "bypassed 6" } },
        { "connect while bypassed", [this] { engine.connectModule (6, false); }, 0, { "connected 6" } },
        { "activate: enters the chain", [this] { engine.setModuleActive (6, false); }, 1, { "activated 6" } },
        { "activate again", [this] { engine.setModuleActive (6, false); }, 0, {} },
        { "bypass a running module", [this] { engine.setModuleBypassed (3, false); }, 1, { "bypassed 3" } },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        recorder.events.clear();
        const int before = engine.getPendingChainUpdates();
        s.call();
        EXPECT_EQ (engine.getPendingChainUpdates() - before, s.queued);
        std::vector<std::string> routing;
        // Searching backwards from position 0 tests for a prefix. The edited and unedited events
        // concern the program and are left out of the routing comparison.
        for (const auto& e : recorder.events)
            if (e.rfind ("edited", 0) != 0 && e.rfind ("unedited", 0) != 0)
                routing.push_back (e);
        EXPECT_EQ (routing, s.events);
        // Takes the step's update over, so that the next step is judged against what the audio
        // really runs.
        settle();
    }
    EXPECT_TRUE (engine.isEffectActive (0, 6));
    EXPECT_FALSE (engine.isEffectActive (0, 3));
    // Module -1 is the selected module.
    {
        CMBXScopedLock guard (engine.getEngineLock());
        engine.state().selectedModule = 6;
    }
    recorder.events.clear();
    engine.disconnectModule (-1, false);
    EXPECT_FALSE (engine.state().modules[6].isConnected);
    EXPECT_EQ (recorder.events.back(), "disconnected 6");
}

TEST_F (EngineChain, AUnitLeavingTheChainIsResetAfterItsLastBlock)
{
    chainOf ({ 1 });
    // Exchanging the unit needs no update of its own: the very next block already runs the fake,
    // as its block count shows.
    auto* fake = installFake (1, false, 1.0f);
    runBlock();
    const int blocks = fake->blocks.load();
    EXPECT_GT (blocks, 0);
    // The update is only queued here, so the unit is still part of the chain the audio runs.
    engine.disconnectModule (1, false);
    EXPECT_EQ (fake->resets.load(), 0) << "reset while the audio thread may still run it";
    runBlock(); // still runs, then the takeover drops it and resets it
    EXPECT_EQ (fake->blocks.load(), blocks + 1);
    EXPECT_EQ (fake->resets.load(), 1);
    runBlock();
    EXPECT_EQ (fake->blocks.load(), blocks + 1);
    // Entering: reset at once, as nothing runs it.
    engine.connectModule (1, false);
    EXPECT_EQ (fake->resets.load(), 2);
}

TEST_F (EngineChain, MonoAndStereoModulesShareTheChannelsByTheRules)
{
    // The mono fakes multiply, so 0.5 leaves the pedal as 1.0. The stereo fake adds its amount on
    // the left and takes it away on the right, giving 1.125 and 0.875. These values are exact in a
    // float.
    auto* pedal = installFake (1, false, 2.0f);     // mono
    auto* mod = installFake (6, true, 0.125f);      // stereo
    auto* noise = installFake (5, false, 3.0f);     // mono
    const float level = 1.0f;                       // program level runs last: compare before it
    (void) level;

    // Mono, then stereo, then mono: the stereo unit sees the mono signal on both sides and the key
    // on channel 2; the mono unit after it gets (L + R) / 2 and the key on channel 1.
    chainOf ({ 1, 6, 5 });
    runBlock();
    EXPECT_FLOAT_EQ (pedal->lastIn0.load(), 0.5f);
    EXPECT_FLOAT_EQ (pedal->lastKey.load(), 0.25f);
    EXPECT_FLOAT_EQ (mod->lastIn0.load(), 1.0f);
    EXPECT_FLOAT_EQ (mod->lastIn1.load(), 1.0f);
    EXPECT_FLOAT_EQ (mod->lastKey.load(), 0.25f);
    EXPECT_FLOAT_EQ (noise->lastIn0.load(), 1.0f); // ((1 + 0.125) + (1 - 0.125)) / 2
    EXPECT_FLOAT_EQ (noise->lastKey.load(), 0.25f);

    // Ending mono: channel 1 equals channel 0 (before the program level, which scales both alike).
    EXPECT_FLOAT_EQ (buffers.out[0][5], buffers.out[1][5]);

    // Ending stereo keeps the pair apart.
    chainOf ({ 1, 6 });
    runBlock();
    // The stereo fake is now last, so its 1.125 and 0.875 reach the outputs without being
    // averaged.
    EXPECT_GT (buffers.out[0][5], buffers.out[1][5]);

    // The Tuner never runs in the main chain, whatever its place.
    chainOf ({});
    // With no module listed, only the Tuner stands in the order, and equal inputs must come out
    // equal.
    runBlock();
    EXPECT_FLOAT_EQ (buffers.out[0][3], buffers.out[1][3]);
}

TEST_F (EngineChain, AModelChangeSoundsOnlyAfterTheTakeover)
{
    chainOf ({ 7 });
    const int oldModel = engine.getCurrentModel (7);
    const int newModel = oldModel == 0 ? 1 : 0;
    // Kept to show that the audio still runs this unit after the program has already moved to the
    // new model.
    AudioEffectX* oldUnit = engine.getActiveUnit (7);
    recorder.events.clear();
    engine.selectModel (newModel, 7, true, true, false, true, true);
    EXPECT_EQ (engine.getCurrentModel (7), newModel);
    // Model -1 follows the program state at once, whereas getActiveUnit follows the audio and
    // changes with the takeover.
    EXPECT_EQ (engine.getEffect (0, 7, -1), engine.getEffect (0, 7, newModel));
    EXPECT_EQ (engine.getActiveUnit (7), oldUnit);
    ASSERT_FALSE (recorder.events.empty());
    EXPECT_EQ (recorder.events.front(), "model 7 " + std::to_string (newModel));
    runBlock();
    EXPECT_EQ (engine.getActiveUnit (7), engine.getEffect (0, 7, newModel));

    // The same model again: nothing at all.
    recorder.events.clear();
    const int pending = engine.getPendingChainUpdates();
    engine.selectModel (newModel, 7, true, true, false, true, true);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (engine.getPendingChainUpdates(), pending);

    // Bounded: above the range the last model, below it model 0; the Tuner stays at 0.
    engine.selectModel (99, 3, true, false, false, false, false);
    // 99 is bounded to 18, the last of the 19 amps.
    EXPECT_EQ (engine.getCurrentModel (3), 18);
    engine.selectModel (-4, 3, true, false, false, false, false);
    EXPECT_EQ (engine.getCurrentModel (3), 0);
    engine.selectModel (5, 0, true, false, false, false, false);
    EXPECT_EQ (engine.getCurrentModel (0), 0);
    // By catalog position: pedal position 0 is Tube OD (model 10).
    engine.selectModel (0, 2, true, false, true, false, false);
    // The fifth argument makes the first number a catalog position instead of a model.
    EXPECT_EQ (engine.getCurrentModel (2), 10);
}

TEST_F (EngineChain, AmpModelChangeKeepsTheKnobs)
{
    // A copy, not a reference, so the later comparison sees the values from before the change.
    const auto stored = engine.state().modules[3].params;
    const int from = engine.getCurrentModel (3);
    // Picks 4 or 5, whichever is not current, so that a real change takes place.
    const int to = from == 4 ? 5 : 4;
    std::vector<float> before;
    for (int i = 0; i < 7; ++i)
        before.push_back (engine.getParameterValue (0, i, 3));
    engine.selectModel (to, 3, true, false, false, false, false);
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ (engine.getParameterValue (0, i, 3), before[static_cast<size_t> (i)]) << i;
    // Both views must hold: the values read through the engine above and the raw parameters stored
    // in the program.
    EXPECT_EQ (engine.state().modules[3].params, stored);
    EXPECT_EQ (engine.state().modules[3].numParams, 7);
}

// The ALDOR WAH in a pedal slot, moved by the pedal control the way the pane moves it (its MANUAL
// parameter through the engine): heard in the main chain's output as a sweep of the spectrum.
TEST_F (EngineChain, AldorWahInAPedalSlotSweepsWithItsPedal)
{
    // The model is chosen first, because chainOf then queues an update and settles, which brings
    // the wah into the audio.
    engine.selectModel (3, 1, true, false, false, false, false);
    chainOf ({ 1 });
    ASSERT_EQ (engine.getCurrentModel (1), 3);
    ASSERT_TRUE (engine.isModuleRunning (1));
    std::vector<std::vector<double>> levels;
    for (const double pedal : { 0.0, 90.0 })
    {
        engine.setParameterValue (0, 2, pedal, 1, true);
        std::vector<float> out;
        // Restarts for each pedal position, so both runs hear the same samples, and counts on
        // across blocks, so the saw has no jump at a block edge.
        long n = 0;
        // At 64 frames this is 689 blocks, or 44096 samples.
        for (int block = 0; block < 44100 / buffers.frames; ++block)
        {
            for (int i = 0; i < buffers.frames; ++i, ++n)
            {
                const float s = 0.5f * sawtest::saw (n);
                buffers.in[0][static_cast<size_t> (i)] = buffers.in[1][static_cast<size_t> (i)] = s;
                buffers.in[2][static_cast<size_t> (i)] = s;
            }
            // Called directly because runBlock would overwrite the saw with its constant levels.
            engine.processStage (0, buffers.inPtr.data(), buffers.outPtr.data(), buffers.frames);
            out.insert (out.end(), buffers.out[0].begin(), buffers.out[0].end());
        }
        levels.push_back (sawtest::octaveBands (out));
    }
    // Compares the heel and toe runs band by band and asks for more than 10 dB in the band that
    // moved most.
    EXPECT_GT (sawtest::largestChange (levels[0], levels[1]), 10.0) << "heel to toe moves an octave band by this many dB";
}

// Choosing the ALDOR WAH for a pedal slot gives the expression pedal its MANUAL over the whole range:
// the on-screen (or real) pedal from heel to toe sweeps the wah as the slider does.
TEST_F (EngineChain, TheExpressionPedalSweepsAnAldorWahOverItsWholeRange)
{
    chainOf ({ 1 });
    // Unlike the plain choice in the test before, this call also has to hand the expression pedal
    // to the wah, which is checked below.
    engine.selectModel (3, 1, true, true, false, true, true); // as the tile's model menu does
    settle();
    ASSERT_EQ (engine.getCurrentModel (1), 3);
    const auto& exp = engine.state().expPedal;
    EXPECT_EQ (exp.targetModule, 1);
    EXPECT_EQ (exp.targetParam, 2);
    // The pedal's range must be the parameter's own, or the ends of its travel would stop short of
    // the slider's.
    EXPECT_EQ (exp.min, engine.getParameterMin (0, 2, 1, -1));
    EXPECT_EQ (exp.max, engine.getParameterMax (0, 2, 1, -1));
    std::vector<std::vector<double>> levels;
    // 0 is the heel and 1000000 the toe end of the pedal's travel.
    for (const int position : { 0, 1000000 })
    {
        engine.applyExpPedalPosition (position);
        std::vector<float> out;
        long n = 0;
        for (int block = 0; block < 44100 / buffers.frames; ++block)
        {
            for (int i = 0; i < buffers.frames; ++i, ++n)
                buffers.in[0][static_cast<size_t> (i)] = buffers.in[1][static_cast<size_t> (i)] =
                    buffers.in[2][static_cast<size_t> (i)] = 0.5f * sawtest::saw (n);
            engine.processStage (0, buffers.inPtr.data(), buffers.outPtr.data(), buffers.frames);
            out.insert (out.end(), buffers.out[0].begin(), buffers.out[0].end());
        }
        levels.push_back (sawtest::octaveBands (out));
    }
    // The loop ends at the toe position, so the parameter must now stand at its maximum.
    EXPECT_EQ (engine.getParameterValue (0, 2, 1), engine.getParameterMax (0, 2, 1, -1));
    EXPECT_GT (sawtest::largestChange (levels[0], levels[1]), 10.0) << "heel to toe moves an octave band by this many dB";
}
