/*
 * Checks the program record's starting values, its reset, the on/off state worked out for a
 * control pedal's target, and which fields count when two records are compared. The cases write
 * the public fields directly and then call setDefaults, setControlPedalTarget or the comparison
 * operators. Because those fields are plain data, a pedal's state reflects the modules as they
 * were when its target was set.
 */
#include "common/library/CPKProgramState.h"

#include <gtest/gtest.h>

#include <limits>

TEST (CPKProgramState, DefaultProgram)
{
    const CPKProgramState s;
    // Both tables are indexed by module, 0 to 8. A module may have a model and still be
    // unconnected, as module 2 has with model 7.
    const int models[] = { 0, 10, 7, 2, 6, 0, 5, 0, 2 };
    const bool connected[] = { true, true, false, true, true, true, false, false, false };
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        const auto& m = s.modules[static_cast<size_t> (i)];
        EXPECT_EQ (m.moduleIndex, i);
        EXPECT_EQ (m.model, models[i]);
        EXPECT_EQ (m.isConnected, connected[i]);
        EXPECT_FALSE (m.isBypassed);
        EXPECT_EQ (m.numParams, 0);
        for (double p : m.params)
            EXPECT_EQ (p, 0.0);
        EXPECT_EQ (s.order[static_cast<size_t> (i)], i);
    }
    EXPECT_EQ (s.selectedModule, 1);
    EXPECT_EQ (s.expPedal.targetModule, 1);
    EXPECT_EQ (s.expPedal.targetParam, 1);
    EXPECT_EQ (s.expPedal.min, 0.0);
    EXPECT_EQ (s.expPedal.max, 10.0);
    for (const auto& p : s.controlPedals)
    {
        EXPECT_EQ (p.target, 5);
        EXPECT_EQ (p.factor, 6);
        EXPECT_EQ (p.state, 1);
    }
    EXPECT_EQ (s.programLevel, 10.0);
}

// After the reset the level is still 50, not the 10 of a new record, and the count is still 7,
// while the value, model and order return to 0, 2 and 0. Since the level counts in the comparison,
// a reset record can differ from a new one.
TEST (CPKProgramState, SetDefaultsKeepsLevelAndParameterCounts)
{
    CPKProgramState s;
    s.programLevel = 50.0;
    s.modules[3].numParams = 7;
    s.modules[3].params[2] = 4.0;
    s.modules[3].model = 9;
    s.order[0] = 5;
    s.setDefaults();
    EXPECT_EQ (s.programLevel, 50.0);
    EXPECT_EQ (s.modules[3].numParams, 7);
    EXPECT_EQ (s.modules[3].params[2], 0.0);
    EXPECT_EQ (s.modules[3].model, 2);
    EXPECT_EQ (s.order[0], 0);
}

TEST (CPKProgramState, ControlPedalTargetsDeriveTheirState)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer; one with a capture
        // would not compile here.
        void (*prepare) (CPKProgramState&);
        int target;
        bool expected;
    };
    const Case cases[] = {
        { "default, amp and cabinet", [] (CPKProgramState&) {}, 5, true },
        { "amp bypassed: amp", [] (CPKProgramState& s) { s.modules[3].isBypassed = true; }, 4, false },
        { "amp bypassed: amp and cabinet", [] (CPKProgramState& s) { s.modules[3].isBypassed = true; }, 5, false },
        { "amp bypassed: cabinet", [] (CPKProgramState& s) { s.modules[3].isBypassed = true; }, 6, true },
        { "disconnected modulation", [] (CPKProgramState&) {}, 8, true },
        { "rotary switch on", [] (CPKProgramState& s) { s.modules[6].model = 7; s.modules[6].params[4] = 1.0; }, 14, true },
        { "rotary switch off", [] (CPKProgramState& s) { s.modules[6].model = 7; }, 14, false },
        { "not rotary", [] (CPKProgramState& s) { s.modules[6].model = 6; s.modules[6].params[4] = 1.0; }, 14, false },
        { "hold switch on", [] (CPKProgramState& s) { s.modules[7].model = 9; s.modules[7].params[4] = 2.0; }, 15, true },
        { "off", [] (CPKProgramState&) {}, 0, false },
        { "tap", [] (CPKProgramState&) {}, 11, false },
        { "trigger", [] (CPKProgramState&) {}, 13, false },
        { "beyond the table", [] (CPKProgramState&) {}, 16, false },
        { "negative", [] (CPKProgramState&) {}, -1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CPKProgramState s;
        // The modules have to be changed before the target is set, since the state is worked out
        // during that call.
        c.prepare (s);
        EXPECT_EQ (s.setControlPedalTarget (0, c.target), c.expected);
        // The target is stored as given even outside the table: 16 and -1 are kept, with state 0.
        EXPECT_EQ (s.controlPedals[0].target, c.target);
        EXPECT_EQ (s.controlPedals[0].state, c.expected ? 1 : 0);
    }
    CPKProgramState s;
    EXPECT_FALSE (s.setControlPedalTarget (2, 5)); // no third pedal: nothing stored
    EXPECT_EQ (s.controlPedals[1].target, 5);
}

TEST (CPKProgramState, EqualityComparesOnlyTheProgramFields)
{
    CPKProgramState a;
    // A count of 2 makes only places 0 and 1 of this module part of the comparison, so the later
    // change at place 5 is ignored and the one at place 1 is seen.
    a.modules[3].numParams = 2;
    CPKProgramState b = a;
    EXPECT_EQ (a, b);

    b.selectedModule = 4;
    b.modules[0].model = 3;
    b.modules[0].params[0] = 440.0;
    b.modules[3].params[5] = 9.0; // beyond numParams
    EXPECT_EQ (a, b);

    // A fresh copy of a is changed for each call, so one difference alone must make the records
    // unequal.
    auto differs = [&a] (void (*change) (CPKProgramState&))
    {
        CPKProgramState c = a;
        change (c);
        return a != c;
    };
    EXPECT_TRUE (differs ([] (CPKProgramState& c) { c.controlPedals[1].state = 0; }));
    EXPECT_TRUE (differs ([] (CPKProgramState& c) { c.modules[3].params[1] = 0.5; }));
    EXPECT_TRUE (differs ([] (CPKProgramState& c) { c.order[8] = 0; }));
    EXPECT_TRUE (differs ([] (CPKProgramState& c) { c.expPedal.max = 9.0; }));
    EXPECT_TRUE (differs ([] (CPKProgramState& c) { c.programLevel = 9.0; }));
    EXPECT_TRUE (differs ([] (CPKProgramState& c) { c.modules[8].isBypassed = true; }));

    CPKProgramState n = a;
    // Place 0 lies within the count of 2, so the value is compared, and as a number: a comparison
    // of raw bytes would find n equal to itself.
    n.modules[3].params[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE (n, n); // a value that is not a number differs even from itself

    // A count set by hand beyond the ten places is compared within them: two records that agree in the
    // ten values but not in what lies after them (here the memory of which values were unread, which is
    // no part of the edit check) are equal. Reading on past the tenth value would see them differ.
    CPKProgramState big = a;
    big.modules[3].numParams = 1000;
    CPKProgramState bigToo = big;
    bigToo.modules[3].unreadParams = 0x3ff;
    EXPECT_EQ (big, bigToo);
}
