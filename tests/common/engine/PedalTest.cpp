#include "ProgramTestSupport.h"

#include "common/library/CPKListData.h"
#include "common/library/CPKXml.h"

#include <cmath>
#include <limits>

using namespace programtest;

TEST (ExpPedalQuantisation, WorkedValues)
{
    struct Row
    {
        double value, min, max;
        int position;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        { 20.0, 20.0, 80.0, 0 },     { 80.0, 20.0, 80.0, 127 },   { 50.0, 20.0, 80.0, 64 },
        { 200.0, 20.0, 80.0, 127 },  { -5.0, 20.0, 80.0, 0 },     { 80.0, 80.0, 20.0, 0 }, // inverted
        { 20.0, 80.0, 20.0, 127 },   { 33.0, 50.0, 50.0, 0 },     { nan, 0.0, 100.0, 0 },  // zero width, NaN
        { 50.0, nan, 100.0, 0 },     { 50.0, 0.0, inf, 0 },       { 1e30, 0.0, 1.0, 127 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (std::to_string (r.value) + " in " + std::to_string (r.min) + ".." + std::to_string (r.max));
        EXPECT_EQ (CPKEffectManager::expPedalValueToPosition (r.value, r.min, r.max), r.position);
    }

    EXPECT_FLOAT_EQ (CPKEffectManager::expPedalPositionToValue (64, 20, 80), 20.0f + 60.0f * (64.0f / 127.0f));
    EXPECT_EQ (CPKEffectManager::expPedalPositionToValue (127, 20, 80), 80.0);
    EXPECT_EQ (CPKEffectManager::expPedalPositionToValue (200, 20, 80), 80.0);
    EXPECT_EQ (CPKEffectManager::expPedalPositionToValue (-5, 20, 80), 20.0);
    EXPECT_EQ (CPKEffectManager::expPedalPositionToValue (90, 50, 50), 50.0);
    EXPECT_TRUE (std::isnan (CPKEffectManager::expPedalPositionToValue (3, nan, 1.0)));

    // Every position set comes back as itself.
    for (int p = 0; p <= 127; ++p)
        for (auto range : { std::pair { 20.0, 80.0 }, std::pair { 0.0, 100.0 }, std::pair { 100.0, 0.0 } })
            EXPECT_EQ (CPKEffectManager::expPedalValueToPosition (
                           CPKEffectManager::expPedalPositionToValue (p, range.first, range.second), range.first, range.second),
                       p)
                << p;
}

namespace
{
class PedalFixture : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The template's pedal drives the Volume pedal (module 2, model 2), here a unit that keeps
        // values exactly as set.
        engine->exchangeModelUnit (2, 2, std::make_unique<ParamUnit> (1, std::vector<ParamUnit::Param> { { 0.0f, 100.0f, 100.0f } }));
        engine->reapplyGuitarProgramState();
        ASSERT_EQ (state().expPedal.targetModule, 2);
        ASSERT_EQ (state().expPedal.targetParam, 0);
        state().expPedal.min = 20.0;
        state().expPedal.max = 80.0;
        log.clear();
    }
};
} // namespace

TEST_F (PedalFixture, PositionsFromTheDeviceThreadAreAppliedOnTheMessageThread)
{
    engine->setExpPedalPosition (127);
    EXPECT_TRUE (log.names.empty()); // nothing runs on the device thread
    engine->setExpPedalPosition (64);
    ASSERT_EQ (posted.size(), 1u); // one event carries the newest position
    runPosted();
    EXPECT_FLOAT_EQ (engine->getParameterValue (0, 0, 2), 20.0f + 60.0f * (64.0f / 127.0f));
    EXPECT_EQ (engine->getExpPedalTargetPosition(), 64);
    EXPECT_EQ (log.count ("expPedalMoved"), 1);
    EXPECT_FLOAT_EQ (static_cast<float> (state().modules[2].params[0]), 20.0f + 60.0f * (64.0f / 127.0f));

    // The same 7-bit position again sets nothing and tells nobody.
    log.clear();
    engine->setExpPedalPosition (64);
    runPosted();
    EXPECT_TRUE (log.names.empty());

    engine->setExpPedalPosition (200);
    runPosted();
    EXPECT_FLOAT_EQ (engine->getParameterValue (0, 0, 2), 80.0f);
    engine->setExpPedalPosition (-5);
    runPosted();
    EXPECT_FLOAT_EQ (engine->getParameterValue (0, 0, 2), 20.0f);
}

TEST_F (PedalFixture, ZeroWidthRangeSetsMinAndReadsBackZero)
{
    state().expPedal.min = 50.0;
    state().expPedal.max = 50.0;
    for (int p : { 127, 3, 90 })
    {
        engine->setExpPedalPosition (p);
        runPosted();
        EXPECT_FLOAT_EQ (engine->getParameterValue (0, 0, 2), 50.0f);
        EXPECT_EQ (engine->getExpPedalTargetPosition(), 0);
    }
    // A bound that is not a number is refused; the range stays usable.
    engine->setExpPedalMin (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (state().expPedal.min, 50.0);
}

TEST_F (PedalFixture, TargetRemovalAndAssignment)
{
    engine->setExpPedalTarget (2, 0, -1, false); // the same target: only a notice
    EXPECT_EQ (log.count ("programModified"), 1);
    EXPECT_EQ (state().expPedal.min, 20.0);

    const float gain = engine->getParameterValue (0, 0, 2);
    engine->setExpPedalTarget (-1, -1, -1, false);
    EXPECT_EQ (state().expPedal.targetModule, -1);
    EXPECT_EQ (state().expPedal.min, 0.0);
    EXPECT_EQ (state().expPedal.max, 100.0);
    EXPECT_EQ (engine->getParameterValue (0, 0, 2), gain); // left where the pedal put it
    EXPECT_EQ (engine->getExpPedalTargetPosition(), 0);
    engine->setExpPedalPosition (10);
    runPosted();
    EXPECT_EQ (engine->getParameterValue (0, 0, 2), gain);

    // A hidden pedal parameter goes back to its default when the pedal leaves it.
    std::vector<ParamUnit::Param> table (5);
    for (auto& p : table)
        p = { 0.0f, 100.0f, 30.0f };
    table[4] = { 0.0f, 24.0f, 12.0f, true };
    engine->exchangeModelUnit (1, 10, std::make_unique<ParamUnit> (4, table));
    state().modules[1].model = 10;
    engine->reapplyGuitarProgramState();
    engine->setExpPedalTarget (1, 4, -1, false);
    EXPECT_EQ (state().expPedal.max, 24.0);
    EXPECT_EQ (state().expPedal.min, 0.0);
    engine->setExpPedalPosition (127);
    runPosted();
    EXPECT_EQ (engine->getParameterValue (0, 4, 1), 24.0f);
    engine->setExpPedalTarget (1, 0, -1, false);
    EXPECT_EQ (engine->getParameterValue (0, 4, 1), 12.0f);
    EXPECT_EQ (state().expPedal.max, 100.0);
}

TEST_F (PedalFixture, FootSwitchStepsProgramsOnTheMessageThreadInUpDownMode)
{
    engine->setFootSwitchAssignment (0);
    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    std::vector<juce::Uuid> ids;
    for (const char* id : { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccccccccccccccc" })
    {
        ProgramRecipe recipe;
        recipe.id = id;
        auto* node = nodeFromXml (recipe.toXml());
        list->children.push_back (node);
        node->parent = list;
        ids.emplace_back (id);
    }
    engine->applyGuitarProgram (list->children[0], true);
    log.clear();

    engine->toggleControlPedal (0);
    EXPECT_EQ (engine->getCurrentGuitarProgram()->id, ids[0]); // still waiting for the message thread
    runPosted();
    EXPECT_EQ (engine->getCurrentGuitarProgram()->id, ids[2]); // wraps to the last
    engine->toggleControlPedal (0);
    runPosted();
    EXPECT_EQ (engine->getCurrentGuitarProgram()->id, ids[1]); // every press steps
    engine->toggleControlPedal (1);
    runPosted();
    EXPECT_EQ (engine->getCurrentGuitarProgram()->id, ids[2]);
    EXPECT_EQ (log.count ("footSwitchProgramStepped"), 3);

    // An online program is not stepped away from.
    engine->getCurrentGuitarProgram()->getXml()->setAttribute ("Place", "Online");
    log.clear();
    engine->toggleControlPedal (1);
    runPosted();
    EXPECT_EQ (engine->getCurrentGuitarProgram()->id, ids[2]);
    EXPECT_TRUE (log.names.empty());
    list->release();
}

TEST_F (PedalFixture, PerProgramTargets)
{
    engine->setFootSwitchAssignment (1);
    EXPECT_EQ (engine->getFootSwitchAssignment(), 1);

    // Module targets switch the module.
    engine->setControlPedalTarget (0, 7); // noise reduction
    EXPECT_EQ (state().controlPedals[0].target, 7);
    EXPECT_EQ (state().controlPedals[0].state, 1);
    engine->toggleControlPedal (0);
    runPosted();
    EXPECT_TRUE (state().modules[5].isBypassed);
    engine->toggleControlPedal (0);
    runPosted();
    EXPECT_FALSE (state().modules[5].isBypassed);

    // The two switches never share a target.
    engine->setControlPedalTarget (1, 7);
    EXPECT_EQ (state().controlPedals[1].target, 7);
    EXPECT_EQ (state().controlPedals[0].target, 0);

    // A factor for a module target is not even stored.
    engine->setControlPedalFactor (1, 2);
    EXPECT_EQ (state().controlPedals[1].factor, 6);

    EXPECT_TRUE (engine->isControlPedalTargetModule (1));
    EXPECT_FALSE (engine->isControlPedalTargetFunction (1));
    EXPECT_TRUE (engine->isFootSwitchTargetSelectable (0));
    EXPECT_TRUE (engine->isFootSwitchTargetSelectable (7));

    // In program up/down mode targets are not assigned.
    engine->setFootSwitchAssignment (0);
    engine->setControlPedalTarget (0, 9);
    EXPECT_EQ (state().controlPedals[0].target, 0);
    EXPECT_FALSE (engine->isFootSwitchTargetSelectable (0));
}

TEST_F (PedalFixture, TapTargetLatch)
{
    engine->setFootSwitchAssignment (1);
    std::vector<ParamUnit::Param> table (6);
    table[5] = { 0.0f, 11.0f, 6.0f }; // FACTOR, the last knob
    table[0].tap = true;
    auto unit = std::make_unique<ParamUnit> (6, table);
    auto* delay = unit.get();
    engine->exchangeModelUnit (7, 0, std::move (unit));
    state().modules[7].model = 0;
    state().modules[7].isConnected = true;
    engine->reapplyGuitarProgramState();

    EXPECT_TRUE (engine->isTapTargetAvailable (12));
    EXPECT_TRUE (engine->isFootSwitchTargetSelectable (12));
    engine->setControlPedalTarget (0, 12);
    engine->setControlPedalFactor (0, 9);
    EXPECT_EQ (state().controlPedals[0].factor, 9);
    EXPECT_EQ (delay->values[5], 9.0f);

    log.clear();
    engine->toggleControlPedal (0);
    runPosted();
    engine->toggleControlPedal (0);
    runPosted();
    EXPECT_EQ (delay->tapCommands, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (log.count ("controlPedalLatched"), 1);
    EXPECT_EQ (log.count ("controlPedalTapCompleted"), 1);

    // A new target between two presses drops the timing.
    engine->toggleControlPedal (0);
    runPosted();
    engine->setControlPedalTarget (0, 9);
    EXPECT_EQ (delay->tapCommands, (std::vector<int> { 0, 1, 0, 2 }));

    state().modules[7].isBypassed = true;
    EXPECT_FALSE (engine->isTapTargetAvailable (12));
    EXPECT_TRUE (engine->isFootSwitchTargetSelectable (12)); // bypass plays no part here
}

TEST_F (PedalFixture, SwitchFunctionTargetsDriveTheirParameter)
{
    engine->setFootSwitchAssignment (1);
    // A modulation unit with seven parameters: parameter 4 from 2 to 9, parameter 6 fixed at 1.
    std::vector<ParamUnit::Param> table (7, ParamUnit::Param { 0.0f, 100.0f, 0.0f });
    table[4] = { 2.0f, 9.0f, 2.0f };
    table[6] = { 1.0f, 1.0f, 1.0f };
    auto unit = std::make_unique<ParamUnit> (7, table);
    auto* mod = unit.get();
    engine->exchangeModelUnit (6, 0, std::move (unit));
    state().modules[6].model = 0; // not the Rotary: the target still acts on parameter 4
    engine->reapplyGuitarProgramState();

    EXPECT_FALSE (engine->isFootSwitchTargetSelectable (14));
    engine->setControlPedalTarget (1, 14);
    log.clear();
    engine->setControlPedalState (1, 5); // any non-zero state selects the maximum
    EXPECT_EQ (mod->values[4], 9.0f);
    EXPECT_EQ (log.count ("controlPedalTargetChanged"), 1);
    engine->setControlPedalState (1, 0);
    EXPECT_EQ (mod->values[4], 2.0f);

    engine->setControlPedalTarget (1, 13);
    for (int press = 0; press < 2; ++press)
    {
        mod->values[6] = 0.0f;
        engine->toggleControlPedal (1);
        runPosted();
        EXPECT_EQ (mod->values[6], 1.0f); // min and max are both 1
    }
}

// A range read from a file is brought into the target parameter's own: with up to 999,999,999 taken,
// the pedal stored values no knob can set, and Save wrote them.
TEST_F (PedalFixture, ARangeFromAFileIsKeptWithinTheTargetParameter)
{
    const struct
    {
        double min, max, keptMin, keptMax;
    } cases[] = {
        { -999999999.0, 999999999.0, 0.0, 100.0 },
        { 999999999.0, -999999999.0, 100.0, 0.0 }, // inverted stays inverted
        { 20.0, 417322880.0, 20.0, 100.0 },
        { -5.0, 80.0, 0.0, 80.0 },
        { 20.0, 80.0, 20.0, 80.0 }, // within: as it was
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.min) + " .. " + std::to_string (c.max));
        ProgramRecipe recipe;
        recipe.models[2] = 2; // the Volume pedal, the fixture's unit
        recipe.expModule = 2;
        recipe.expParam = 0;
        recipe.expMin = c.min;
        recipe.expMax = c.max;
        auto* item = nodeFromXml (recipe.toXml());
        engine->applyGuitarProgram (item, true);
        item->release();
        EXPECT_EQ (state().expPedal.min, c.keptMin);
        EXPECT_EQ (state().expPedal.max, c.keptMax);

        // At either end the pedal sets the parameter within its range, and that is what is saved.
        for (int position : { 127, 0, 127 })
        {
            engine->setExpPedalPosition (position);
            runPosted();
            const double value = state().modules[2].params[0];
            EXPECT_GE (value, 0.0) << position;
            EXPECT_LE (value, 100.0) << position;
            // Heel down gives the kept minimum, toe down the kept maximum, to within one pedal step.
            EXPECT_NEAR (value, position == 0 ? c.keptMin : c.keptMax, std::abs (c.keptMax - c.keptMin) / 127.0) << position;
        }
        auto* captured = engine->captureGuitarProgram (false);
        ASSERT_NE (captured, nullptr);
        const auto* pedal = CPKXml::getChild (*captured->getXml(), "Pedal2");
        ASSERT_NE (pedal, nullptr);
        EXPECT_LE (CPKXml::getDouble (*pedal, "Param1"), 100.0);
        EXPECT_GE (CPKXml::getDouble (*pedal, "Param1"), 0.0);
        EXPECT_NEAR (CPKXml::getDouble (*pedal, "Param1"), c.keptMax, std::abs (c.keptMax - c.keptMin) / 127.0); // toe down last
        const auto* exp = CPKXml::getChild (*captured->getXml(), "ExpPedal");
        ASSERT_NE (exp, nullptr);
        EXPECT_EQ (CPKXml::getDouble (*exp, "Min"), c.keptMin);
        EXPECT_EQ (CPKXml::getDouble (*exp, "Max"), c.keptMax);
        captured->release();
    }
}

// The autoload sets the range of the program it applies through the setters: they keep it within the
// target's range too, and without a target take it as it is.
TEST_F (PedalFixture, TheRangeSettersKeepWithinTheTargetParameter)
{
    engine->setExpPedalMin (-999999999.0);
    engine->setExpPedalMax (417322880.0);
    EXPECT_EQ (state().expPedal.min, 0.0);
    EXPECT_EQ (state().expPedal.max, 100.0);
    engine->setExpPedalMin (30.0);
    engine->setExpPedalMax (-7.0);
    EXPECT_EQ (state().expPedal.min, 30.0);
    EXPECT_EQ (state().expPedal.max, 0.0);
    engine->setExpPedalTarget (-1, -1, -1, false);
    engine->setExpPedalMax (500.0);
    EXPECT_EQ (state().expPedal.max, 500.0);
}

// A range kept from one model is brought into the next model's range when the module's model changes.
TEST_F (PedalFixture, TheRangeFollowsTheTargetWhenItsUnitChanges)
{
    state().expPedal.min = -50.0;
    state().expPedal.max = 500.0;
    engine->exchangeModelUnit (2, 2, std::make_unique<ParamUnit> (1, std::vector<ParamUnit::Param> { { 10.0f, 60.0f, 30.0f } }));
    engine->reapplyGuitarProgramState();
    EXPECT_EQ (state().expPedal.min, 10.0);
    EXPECT_EQ (state().expPedal.max, 60.0);
}

// A wah chosen for a pedal slot takes the expression pedal in every program, and the hold delay
// takes foot switch 1 in every program: what either took over in the program left is not given
// back into the next one.
TEST_F (ProgramFixture, TheWahAndTheHoldDelayTakeTheirPedalsInEveryProgram)
{
    engine->setFootSwitchAssignment (1);
    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    const char* ids[] = { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" };
    for (int k = 0; k < 2; ++k)
    {
        ProgramRecipe recipe;
        recipe.id = ids[k];
        // The first drives the amp's gain, the second has no pedal target.
        recipe.expModule = k == 0 ? 3 : -1;
        recipe.expParam = k == 0 ? 0 : -1;
        recipe.cpTarget = { k == 0 ? 4 : 6, 0 };
        auto* node = nodeFromXml (recipe.toXml());
        list->children.push_back (node);
        node->parent = list;
    }
    // One program after the other, each changed only by the model that takes a pedal (as the
    // catalog picks a model: the pedal rules run).
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (ids[k]);
        engine->applyGuitarProgram (list->children[static_cast<size_t> (k)], true);
        engine->selectModel (3, 1, true, true, false, true, true);
        EXPECT_EQ (state().expPedal.targetModule, 1);
        EXPECT_EQ (state().expPedal.targetParam, 2);
        EXPECT_EQ (state().expPedal.max, engine->getParameterMax (0, 2, 1, -1));
    }
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (ids[k]);
        engine->applyGuitarProgram (list->children[static_cast<size_t> (k)], true);
        engine->selectModel (9, 7, true, true, false, true, true);
        EXPECT_EQ (state().controlPedals[0].target, 15);
    }
    // Within one program the next model change gives back what the wah and the hold delay took.
    engine->applyGuitarProgram (list->children[0], true);
    engine->selectModel (3, 1, true, true, false, true, true);
    engine->selectModel (1, 6, true, true, false, true, true);
    EXPECT_EQ (state().expPedal.targetModule, 3);
    EXPECT_EQ (state().expPedal.targetParam, 0);
    engine->selectModel (9, 7, true, true, false, true, true);
    engine->selectModel (2, 6, true, true, false, true, true);
    EXPECT_EQ (state().controlPedals[0].target, 4);
    list->release();
}
