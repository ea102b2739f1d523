/*
 * Gives the engine tests a fixture, a listener that logs notices, a fake effect unit and a program
 * builder. ProgramFixture loads the preferences, builds an engine over them and registers its
 * NoticeLog, so a test acts on the engine and then checks the log or the program state. A
 * ParamUnit can take the place of a real unit to show which values the engine sent. ProgramRecipe
 * writes a program as XML, and nodeFromXml makes a library node of it for loading. Work the engine
 * posts waits in the fixture until runPosted is called.
 */
#pragma once

#include "EngineTestSupport.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectListener.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKSieveData.h"
#include "effects/framework/ParameterRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace programtest
{
// Writes the name of every notice it gets, in order.
class NoticeLog : public CPKEffectListener
{
public:
    std::vector<std::string> names;
    // Only the two list notices add an entry here, so positions do not match those in names. The
    // pointers are stored without taking a reference, so follow one only while its list is known
    // to be alive.
    std::vector<CPKLibData*> lists;
    int count (const std::string& n) const { return static_cast<int> (std::count (names.begin(), names.end(), n)); }
    void clear() { names.clear(); lists.clear(); }

    void guitarProgramChanged (CPKEffectManager*) override { names.push_back ("guitarProgramChanged"); }
    void sieveProgramChanged (CPKEffectManager*) override { names.push_back ("sieveProgramChanged"); }
    void guitarProgramListChanged (CPKEffectManager*, CPKLibData* l) override { names.push_back ("guitarProgramListChanged"); lists.push_back (l); }
    void sieveProgramListChanged (CPKEffectManager*, CPKLibData* l) override { names.push_back ("sieveProgramListChanged"); lists.push_back (l); }
    void pickupSelectorSettingsChanged (CPKEffectManager*) override { names.push_back ("pickupSelectorSettingsChanged"); }
    void metronomeSettingsChanged (CPKEffectManager*) override { names.push_back ("metronomeSettingsChanged"); }
    void mixerSettingsChanged (CPKEffectManager*) override { names.push_back ("mixerSettingsChanged"); }
    void calyxVoicingChanged (CPKEffectManager*) override { names.push_back ("calyxVoicingChanged"); }
    void pickupSelectorEnabled (CPKEffectManager*) override { names.push_back ("pickupSelectorEnabled"); }
    void pickupSelectorBypassed (CPKEffectManager*) override { names.push_back ("pickupSelectorBypassed"); }
    void guitarProgramCompareOn (CPKEffectManager*) override { names.push_back ("guitarProgramCompareOn"); }
    void guitarProgramCompareOff (CPKEffectManager*) override { names.push_back ("guitarProgramCompareOff"); }
    void guitarProgramEdited (CPKEffectManager*) override { names.push_back ("guitarProgramEdited"); }
    void guitarProgramUnedited (CPKEffectManager*) override { names.push_back ("guitarProgramUnedited"); }
    void programModified (CPKEffectManager*) override { names.push_back ("programModified"); }
    void expPedalMoved (CPKEffectManager*) override { names.push_back ("expPedalMoved"); }
    void controlPedalTargetChanged (CPKEffectManager*) override { names.push_back ("controlPedalTargetChanged"); }
    void footSwitchProgramStepped (CPKEffectManager*, int) override { names.push_back ("footSwitchProgramStepped"); }
    void controlPedalLatched (CPKEffectManager*, int) override { names.push_back ("controlPedalLatched"); }
    void controlPedalTapCompleted (CPKEffectManager*, int) override { names.push_back ("controlPedalTapCompleted"); }
    void controlPedalLatchReleased (CPKEffectManager*, int) override { names.push_back ("controlPedalLatchReleased"); }
    void footSwitchAssignmentChanged (CPKEffectManager*) override { names.push_back ("footSwitchAssignmentChanged"); }
    void programInfoChanged (CPKEffectManager*) override { names.push_back ("programInfoChanged"); }
    void moduleActivated (CPKEffectManager*, int) override { names.push_back ("moduleActivated"); }
    void moduleBypassed (CPKEffectManager*, int) override { names.push_back ("moduleBypassed"); }
};

// A unit with a table of parameters that answers the engine's selectors: values (0, 1), definition
// fields 5..10 (2), counts (5), tap commands (7, recorded) and resets (10).
class ParamUnit : public AudioEffectX
{
public:
    struct Param
    {
        float min = 0.0f, max = 100.0f, def = 0.0f;
        bool pedal = false, tap = false;
    };

    // Values start at the defaults. The loop reads the member params, because table has been moved
    // from by then. visible is independent of the table size, so a unit can report fewer controls
    // than it has parameters.
    ParamUnit (int visible, std::vector<Param> table) : AudioEffectX (nullptr, 1, 1), visibleCount (visible), params (std::move (table))
    {
        values.resize (params.size());
        for (size_t i = 0; i < params.size(); ++i)
            values[i] = params[i].def;
    }

    // Results go out through ptr, and the return value is 0 whatever the selector. When a value or
    // a parameter field is asked for, an index outside the table or a null ptr is ignored.
    VstIntPtr vendorSpecific (VstInt32 selector, VstIntPtr index, void* ptr, float field) noexcept override
    {
        const auto i = static_cast<size_t> (index);
        const bool known = index >= 0 && i < params.size();
        switch (selector)
        {
            case kSelectorSetValue:
                // Stored as sent, without clamping to min and max, so a test sees exactly what the
                // engine wrote.
                if (known && ptr != nullptr)
                    values[i] = *static_cast<float*> (ptr);
                break;
            case kSelectorGetValue:
                if (known && ptr != nullptr)
                    *static_cast<float*> (ptr) = values[i];
                break;
            case kSelectorParameterInfo:
                if (! known || ptr == nullptr)
                    break;
                // field carries the number of the wanted field as a float. The range and default
                // fields write a float and the two target fields a single byte, so ptr must point
                // to the matching type.
                switch (static_cast<int> (field))
                {
                    case kFieldMin: *static_cast<float*> (ptr) = params[i].min; break;
                    case kFieldMax: *static_cast<float*> (ptr) = params[i].max; break;
                    case kFieldDefault: *static_cast<float*> (ptr) = params[i].def; break;
                    case kFieldExpressionTarget: *static_cast<uint8_t*> (ptr) = params[i].pedal ? 1 : 0; break;
                    case kFieldTapTarget: *static_cast<uint8_t*> (ptr) = params[i].tap ? 1 : 0; break;
                    default: break;
                }
                break;
            case kSelectorCount:
                // Index 0 asks for the visible controls, other indexes for the whole table: a unit
                // made with visible 1 and three parameters answers 1 and 3.
                if (ptr != nullptr)
                    *static_cast<int32_t*> (ptr) = index == 0 ? visibleCount : static_cast<int32_t> (params.size());
                break;
            // The index itself is what gets recorded, so it is not checked against the table.
            case kSelectorAuxValue: tapCommands.push_back (static_cast<int> (index)); break;
            case kSelectorResetState: ++resets; break;
            default: break;
        }
        return 0;
    }

    int visibleCount;
    std::vector<Param> params;
    std::vector<float> values;
    std::vector<int> tapCommands;
    int resets = 0;
};

// One engine over a private preferences document, with device events queued for the test to run.
class ProgramFixture : public testing::Test
{
protected:
    // The order matters: saving is turned off before the document is loaded, prepareDocument
    // shapes it before the engine's constructor reads it, and the log joins last, so it holds
    // nothing from construction.
    void SetUp() override
    {
        prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        prepareDocument();
        engine = std::make_unique<enginetest::TestEngine>();
        engine->setMessagePoster ([this] (std::function<void()> fn) { posted.push_back (std::move (fn)); });
        engine->addListener (&log);
    }

    void TearDown() override
    {
        // The engine goes before the preferences, because its destructor still saves its settings
        // into them.
        engine.reset();
        CPKPreferences::releaseInstance();
    }

    // Runs what was posted to the message thread.
    void runPosted()
    {
        // The queue is taken over first, so work posted by a running function waits for the next
        // runPosted and cannot disturb the loop. The clear is needed because a moved-from vector
        // has no guaranteed content.
        auto work = std::move (posted);
        posted.clear();
        for (auto& fn : work)
            fn();
    }

    // Before the engine is built: a test may shape the preferences its constructor reads.
    virtual void prepareDocument() {}

    CPKProgramState& state() { return engine->state(); }

    enginetest::Resources resources;
    CPKPreferences* prefs = nullptr;
    std::unique_ptr<enginetest::TestEngine> engine;
    std::vector<std::function<void()>> posted;
    NoticeLog log;
};

// A library node from XML text; the caller owns its reference.
inline CPKLibData* nodeFromXml (const juce::String& text)
{
    // Text that does not parse gives nullptr, so check the result before releasing it.
    auto e = juce::parseXML (text);
    return e != nullptr ? CPKLibData::createFromXml (e.get()) : nullptr;
}

// The parameter controls of each model (what an apply writes as NumParams).
int paramRowsOf (int module, int model);

// A hand-made guitar program, written as a stored program's element.
struct ProgramRecipe
{
    juce::String id = "0123456789abcdef0123456789abcdef";
    juce::String name = "Hand Made";
    juce::String type = "EffectEx";
    // The arrays from here to params are indexed by module, 0 for the tuner to 8 for the reverb,
    // in the order in which toXml writes its tags.
    std::array<int, 9> models { 0, 10, 7, 2, 6, 0, 5, 0, 2 };
    std::array<bool, 9> connected { true, true, false, true, true, true, false, false, false };
    std::array<bool, 9> bypassed {};
    std::array<std::vector<double>, 9> params; // empty: 10 * (k + 1) + module for every row
    // Indexed by position, not by module: order[0] is written as Order1.
    std::array<int, 9> order { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    int selected = 3;
    int expModule = -1, expParam = -1;
    double expMin = 0.0, expMax = 100.0;
    std::array<int, 2> cpTarget { 0, 0 };
    std::array<int, 2> cpFactor { 6, 6 };
    double level = 50.0;

    double param (int module, int k) const;
    juce::String toXml() const;
};
} // namespace programtest
