/*
 * Applies guitar and sieve programs to the engine, captures them again and compares the result
 * with what was stored, through both the parsed state and the captured XML. Cases build nodes from
 * XML, hand them to the engine and release their own reference, because the engine works on a
 * private copy. They share the fixture's engine, its live state and a log of listener calls, which
 * has to be cleared just before a step whose calls are counted. Other cases cover lists and
 * navigation, locking around listeners, values that are no usable number, and queries running
 * while another thread applies.
 */
#include "ProgramTestSupport.h"

#include "common/library/CPKListData.h"
#include "common/library/CPKXml.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace programtest;

namespace
{
// Reads the program content of a captured element the way the library does.
CPKProgramState parsedStateOf (CPKLibData* node)
{
    // Parsing fills currentState, so it is done on a duplicate under the same id and the captured
    // node is left as the engine delivered it.
    auto* copy = dynamic_cast<CPKFXData*> (CPKLibData::duplicateItem (node, node->id));
    EXPECT_NE (copy, nullptr);
    // EXPECT_NE does not end the function, so a failed cast has to leave here before the pointer
    // is used; the caller then compares against a default state.
    if (copy == nullptr)
        return {};
    copy->parseProgramFromXml();
    // The state is copied out by value before release(), which may free the object that holds it.
    CPKProgramState s = copy->currentState;
    copy->release();
    return s;
}

// The engine brings every applied value into its parameter's range; the recipes hold some beyond it.
void expectStateMatchesRecipe (const CPKProgramState& s, const ProgramRecipe& recipe, CPKEffectManager& engine)
{
    EXPECT_EQ (s.selectedModule, recipe.selected);
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ (s.order[static_cast<size_t> (p)], recipe.order[static_cast<size_t> (p)]) << "order " << p;
    for (int m = 0; m < 9; ++m)
    {
        SCOPED_TRACE ("module " + std::to_string (m));
        const auto& r = s.modules[static_cast<size_t> (m)];
        EXPECT_EQ (r.model, recipe.models[static_cast<size_t> (m)]);
        EXPECT_EQ (r.isConnected, recipe.connected[static_cast<size_t> (m)]);
        EXPECT_EQ (r.isBypassed, recipe.bypassed[static_cast<size_t> (m)]);
        // Module 0 takes part in the order and has a model and flags, but no parameter rows are
        // compared for it; the other parameter loops start at 1 for the same reason.
        if (m == 0)
            continue;
        const int n = paramRowsOf (m, recipe.models[static_cast<size_t> (m)]);
        EXPECT_EQ (r.numParams, n);
        for (int k = 0; k < n; ++k)
        {
            // The limits come from the engine for the model that is loaded now, so this helper is
            // only valid while the recipe's program is still the current one.
            const double lo = engine.getParameterMin (0, k, m, -1), hi = engine.getParameterMax (0, k, m, -1);
            // The expected value is the recipe's value limited to the range: with limits 0 and
            // 100, a stored 120 is expected as 100 and a stored 33.333 unchanged. The comparison
            // is exact, so the trip through XML text must not lose digits.
            EXPECT_EQ (r.params[static_cast<size_t> (k)], std::clamp (recipe.param (m, k), lo, hi)) << "param " << k;
        }
    }
    EXPECT_EQ (s.programLevel, recipe.level);
    EXPECT_EQ (s.expPedal.targetModule, recipe.expModule);
    EXPECT_EQ (s.expPedal.targetParam, recipe.expParam);
    EXPECT_EQ (s.expPedal.min, recipe.expMin);
    EXPECT_EQ (s.expPedal.max, recipe.expMax);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_EQ (s.controlPedals[static_cast<size_t> (p)].target, recipe.cpTarget[static_cast<size_t> (p)]);
        EXPECT_EQ (s.controlPedals[static_cast<size_t> (p)].factor, recipe.cpFactor[static_cast<size_t> (p)]);
    }
}

// Three programs that differ in models, flags, order and pedals. The first keeps the recipe's
// default id while the others set their own, so a failure trace names the program. Each order that
// is set here is a permutation of 0 to 8 starting with 0.
std::vector<ProgramRecipe> handMadePrograms()
{
    std::vector<ProgramRecipe> out;

    ProgramRecipe a; // every module in the chain, fractional values, the pedal on the amp's gain
    a.models = { 0, 15, 3, 10, 3, 0, 3, 9, 12 };
    a.connected.fill (true);
    a.params[3] = { 12, 99, 0, 100, 33, 47, 1 };
    // Fractions such as 33.333 and 1e-3 have no exact binary form, so they show whether the number
    // formatting keeps enough digits for the exact comparison.
    a.params[1] = { 0.25, 99.5, 33.333, 1e-3, 7 };
    a.params[8] = { 0.5, 1.75, 2.125, 3, 4, 5.5 };
    a.order = { 0, 8, 7, 6, 5, 4, 3, 2, 1 };
    a.selected = 6;
    a.expModule = 3;
    a.expParam = 0;
    a.expMin = 10;
    a.expMax = 90;
    a.cpTarget = { 8, 12 };
    a.cpFactor = { 3, 9 };
    a.level = 73.5;
    out.push_back (a);

    ProgramRecipe b; // bypassed modules, the last models, a program of the older kind
    b.id = "fedcba9876543210fedcba9876543210";
    b.type = "Effect";
    b.models = { 0, 17, 17, 18, 11, 0, 11, 10, 14 };
    b.connected = { true, true, true, true, true, false, true, true, true };
    // Modules 1, 6 and 8 are connected and bypassed, while module 5 is disconnected and not
    // bypassed, so swapping or merging the two flags would be noticed.
    b.bypassed = { false, true, false, false, false, false, true, false, true };
    b.order = { 0, 3, 4, 1, 2, 5, 8, 6, 7 };
    b.selected = 1;
    b.cpTarget = { 5, 10 };
    b.cpFactor = { 0, 11 };
    b.level = 0;
    out.push_back (b);

    ProgramRecipe c; // inverted pedal range on the volume pedal, foot switch on the hold delay
    c.id = "00112233445566778899aabbccddeeff";
    c.models = { 0, 0, 2, 4, 9, 0, 7, 9, 1 };
    c.expModule = 2;
    c.expParam = 0;
    // The minimum lies above the maximum on purpose. Both are compared exactly after the capture,
    // so an apply that sorted the two ends would fail.
    c.expMin = 100;
    c.expMax = 0;
    c.cpTarget = { 15, 14 };
    c.level = 100;
    out.push_back (c);
    return out;
}
} // namespace

TEST_F (ProgramFixture, TemplatesAreTheCurrentProgramsAfterConstruction)
{
    // Nothing has been applied yet, so everything read in this test is what construction left
    // behind.
    auto* program = engine->getCurrentGuitarProgram();
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (CPKXml::getString (*program->getXml(), "Name"), "INITIAL PROGRAM");
    EXPECT_EQ (state().expPedal.targetModule, 2);
    EXPECT_EQ (state().expPedal.targetParam, 0);
    EXPECT_EQ (state().expPedal.min, 0.0);
    EXPECT_EQ (state().expPedal.max, 100.0);
    EXPECT_EQ (state().controlPedals[0].target, 2);
    EXPECT_EQ (state().modules[3].model, 2);
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    EXPECT_EQ (state().order, (std::array<int32_t, 9> { 0, 1, 3, 4, 5, 2, 7, 6, 8 }));
    EXPECT_FALSE (engine->isCurrentGuitarProgramOnline());
    EXPECT_FALSE (program->isEdited);

    auto* sieve = engine->getCurrentSieveProgram();
    ASSERT_NE (sieve, nullptr);
    ASSERT_EQ (sieve->params.size(), 9u);
    // Compared as doubles, which shows that the value does not pass through a float on its way in:
    // rounded to float and widened again it would be 0.6499999761581421 and differ.
    EXPECT_EQ (sieve->params[3], 0.649999976);
    EXPECT_EQ (sieve->params[7], 854.0);
    EXPECT_FALSE (sieve->isVersion200());
    EXPECT_FALSE (engine->isCurrentSieveProgramOnline());
}

TEST_F (ProgramFixture, TemplateRoundTripGivesBackTheTemplate)
{
    // The deleter calls release(), so the reference is given back even when one of the ASSERT
    // lines below returns early.
    std::unique_ptr<CPKFXData, void (*) (CPKFXData*)> captured (engine->captureGuitarProgram (false),
                                                                [] (CPKFXData* d) { d->release(); });
    ASSERT_NE (captured, nullptr);
    auto templ = CMBXResource::instance()->loadXml ("GuitarProgram_Template", "xml");
    ASSERT_NE (templ, nullptr);
    const auto* out = captured->getXml();
    EXPECT_EQ (CPKXml::getString (*out, "ID"), CPKXml::getString (*templ, "ID"));
    EXPECT_EQ (CPKXml::getString (*out, "Type"), "EffectEx");
    EXPECT_EQ (CPKXml::getString (*out, "PlektraVersion"), "1.52.4");
    // Every value the template stores comes back as stored.
    for (auto* child : templ->getChildIterator())
    {
        // The comparison runs from the template to the capture: each stored element and attribute
        // must be found again, while anything the capture adds goes unnoticed.
        const auto* back = CPKXml::getChild (*out, child->getTagName());
        ASSERT_NE (back, nullptr) << child->getTagName();
        for (int i = 0; i < child->getNumAttributes(); ++i)
        {
            const auto name = child->getAttributeName (i);
            SCOPED_TRACE ((child->getTagName() + "." + name).toStdString());
            // Values are compared as numbers and not as text, so a different spelling of the same
            // number, such as 100 and 100.0, passes.
            EXPECT_EQ (CPKXml::getDouble (*back, name), CPKXml::getDouble (*child, name));
        }
    }
}

TEST_F (ProgramFixture, AppliedProgramsAreCapturedWithTheSameValues)
{
    for (const auto& recipe : handMadePrograms())
    {
        SCOPED_TRACE (recipe.id.toStdString());
        auto* item = nodeFromXml (recipe.toXml());
        ASSERT_NE (item, nullptr);
        EXPECT_TRUE (engine->applyGuitarProgram (item, true));
        EXPECT_NE (engine->getCurrentGuitarProgram(), item); // a private copy
        // The test's reference is dropped before anything is read back, so the checks that follow
        // rest on the engine's own copy.
        item->release();

        // The amp's unit plays the stored values.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ (engine->getParameterValue (0, k, 3), static_cast<float> (recipe.param (3, k))) << "amp " << k;

        auto* captured = engine->captureGuitarProgram (false);
        ASSERT_NE (captured, nullptr);
        // Capturing with false keeps the identity of the applied program; CaptureIdentity shows
        // the other case.
        EXPECT_EQ (captured->id, juce::Uuid (recipe.id));
        expectStateMatchesRecipe (parsedStateOf (captured), recipe, *engine);

        // Applying the capture and capturing again changes nothing.
        const auto first = captured->getXml()->toString();
        engine->applyGuitarProgram (captured, true);
        auto* again = engine->captureGuitarProgram (false);
        // The whole XML text is compared, so the order of attributes and the spelling of numbers
        // must be stable as well as the values.
        EXPECT_EQ (again->getXml()->toString(), first);
        again->release();
        captured->release();
    }
}

TEST_F (ProgramFixture, ApplyRewritesTheParameterCountsFromTheModels)
{
    ProgramRecipe recipe;
    auto* item = nodeFromXml (recipe.toXml());
    // A stored program whose counts disagree with its models.
    if (auto* amp = CPKXml::getChild (*item->getXml(), "Amp"))
        amp->setAttribute ("NumParams", 3);
    // The amp's element now claims 3 values whatever its model has. The apply must take the count
    // from the model, because a count trusted from the file would cut parameters off or reach past
    // the ones the model has.
    engine->applyGuitarProgram (item, true);
    item->release();
    for (int m = 1; m < 9; ++m)
        EXPECT_EQ (state().modules[static_cast<size_t> (m)].numParams, paramRowsOf (m, recipe.models[static_cast<size_t> (m)]))
            << m;
}

TEST_F (ProgramFixture, MissingValuesOfAShortProgramAreTheModelsDefaults)
{
    ProgramRecipe recipe;
    recipe.models[3] = 11; // an amp of seven parameters
    recipe.params[3] = { 1, 2, 3 };
    auto* item = nodeFromXml (recipe.toXml());
    // Stored with the first three values only, as older and online programs may be.
    auto* amp = CPKXml::getChild (*item->getXml(), "Amp");
    ASSERT_NE (amp, nullptr);
    amp->setAttribute ("NumParams", 3);
    // Attribute names count from 1 and the params array from 0, so removing Param4 to Param7 takes
    // away indices 3 to 6.
    for (int k = 4; k <= 7; ++k)
        amp->removeAttribute ("Param" + juce::String (k));
    engine->applyGuitarProgram (item, true);
    item->release();

    // The loops below go through seven rows, so the test stops here if this model ever gets a
    // different number of them.
    ASSERT_EQ (engine->getNumParameterControls (3, 11), 7);
    bool someDefaultIsNotZero = false;
    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE ("param " + std::to_string (k));
        // Indices 0 to 2 keep the stored 1, 2 and 3; from index 3 on the expected value is the
        // default the engine reports for the loaded model.
        const double expected = k < 3 ? recipe.param (3, k) : static_cast<double> (engine->getParameterDefault (0, k, 3));
        someDefaultIsNotZero = someDefaultIsNotZero || (k >= 3 && expected != 0.0);
        EXPECT_EQ (state().modules[3].params[static_cast<size_t> (k)], expected);
        // The state must hold the value exactly, but the unit may convert it internally, so what
        // plays is compared with a tolerance that grows with the value: 0.001 around 0 and 0.101
        // around 100.
        EXPECT_NEAR (engine->getParameterValue (0, k, 3), expected, 1e-3 * (1.0 + std::abs (expected))); // what plays
    }
    EXPECT_TRUE (someDefaultIsNotZero) << "the case shows nothing when every default is 0";

    // Saved with the defaults, not with 0.
    auto* captured = engine->captureGuitarProgram (false);
    ASSERT_NE (captured, nullptr);
    const auto* savedAmp = CPKXml::getChild (*captured->getXml(), "Amp");
    ASSERT_NE (savedAmp, nullptr);
    // The stored count was 3, so 7 here shows that the save uses the completed program and not the
    // element it was loaded from.
    EXPECT_EQ (CPKXml::getInt (*savedAmp, "NumParams"), 7);
    for (int k = 3; k < 7; ++k)
        EXPECT_FLOAT_EQ (static_cast<float> (CPKXml::getDouble (*savedAmp, "Param" + juce::String (k + 1))),
                         engine->getParameterDefault (0, k, 3))
            << k;
    captured->release();
}

// NaN and infinity in a stored value are no number: the value plays, and is saved, as the
// parameter's default (not 0, the minimum of many), and the program counts as unedited.
TEST_F (ProgramFixture, ValuesThatAreNoNumberAreTheParametersDefaults)
{
    ProgramRecipe recipe;
    recipe.models[3] = 11; // an amp of seven parameters
    auto* item = nodeFromXml (recipe.toXml());
    auto* amp = CPKXml::getChild (*item->getXml(), "Amp");
    ASSERT_NE (amp, nullptr);
    // 1e300 is a finite double but lies beyond the largest float, about 3.4e38, so it is expected
    // to be treated like infinity. The mixed spellings show that upper case is recognised too.
    const char* notNumbers[] = { "nan", "inf", "-inf", "1e300", "NAN" };
    for (int k = 0; k < 5; ++k)
        amp->setAttribute ("Param" + juce::String (k + 1), notNumbers[k]);
    // The program level is stored in an element of its own with a single Param attribute, so it
    // needs its own check beside the module parameters.
    auto* level = CPKXml::getChild (*item->getXml(), "ProgramLevel");
    ASSERT_NE (level, nullptr);
    level->setAttribute ("Param", "nan");
    engine->applyGuitarProgram (item, true);
    item->release();

    bool someDefaultIsNotTheMinimum = false;
    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE (notNumbers[k]);
        const double expected = engine->getParameterDefault (0, k, 3);
        // A default that equals the minimum cannot tell falling back to the default from clamping
        // to the low end, so at least one parameter has to have a different default.
        someDefaultIsNotTheMinimum = someDefaultIsNotTheMinimum || expected != engine->getParameterMin (0, k, 3, -1);
        EXPECT_EQ (state().modules[3].params[static_cast<size_t> (k)], expected);
        EXPECT_NEAR (engine->getParameterValue (0, k, 3), expected, 1e-3 * (1.0 + std::abs (expected))); // what plays
    }
    EXPECT_TRUE (someDefaultIsNotTheMinimum) << "the case shows nothing when every default is the minimum";
    auto* levelUnit = engine->getEffect (CPKEffectTables::kindProgramLevel, -1, -1);
    ASSERT_NE (levelUnit, nullptr);
    // Starts at -1 so that a request the unit leaves unanswered is not mistaken for a default of
    // 0.
    float levelDefault = -1.0f;
    levelUnit->vendorSpecific (kSelectorParameterInfo, 0, &levelDefault, static_cast<float> (kFieldDefault));
    EXPECT_EQ (state().programLevel, static_cast<double> (levelDefault));
    // It counts as edited or not just as the same program stored with the defaults does.
    const bool unchangedWithNoNumbers = engine->updateGuitarProgramEdited();

    // The capture comes after the edited check, because capturing writes the live values into the
    // engine's own element and could so change what that check compares.
    auto* captured = engine->captureGuitarProgram (false);
    ASSERT_NE (captured, nullptr);
    const auto* savedAmp = CPKXml::getChild (*captured->getXml(), "Amp");
    ASSERT_NE (savedAmp, nullptr);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ (static_cast<float> (CPKXml::getDouble (*savedAmp, "Param" + juce::String (k + 1))),
                         engine->getParameterDefault (0, k, 3))
            << notNumbers[k];
    EXPECT_FLOAT_EQ (static_cast<float> (CPKXml::getDouble (*CPKXml::getChild (*captured->getXml(), "ProgramLevel"), "Param")),
                     levelDefault);
    captured->release();

    // The same recipe again, this time with the five amp values and the level written out as the
    // defaults. It is the reference for the edited check.
    auto* withDefaults = nodeFromXml (recipe.toXml());
    for (int k = 0; k < 5; ++k)
        CPKXml::getChild (*withDefaults->getXml(), "Amp")->setAttribute ("Param" + juce::String (k + 1),
                                                                         CPKXml::formatReal (engine->getParameterDefault (0, k, 3)));
    CPKXml::getChild (*withDefaults->getXml(), "ProgramLevel")->setAttribute ("Param", CPKXml::formatReal (levelDefault));
    engine->applyGuitarProgram (withDefaults, true);
    withDefaults->release();
    // The two results are compared with each other and not with a fixed answer, so the test holds
    // whatever the recipe's remaining values do to the edited state.
    EXPECT_EQ (engine->updateGuitarProgramEdited(), unchangedWithNoNumbers);
}

TEST_F (ProgramFixture, ApplyIgnoresOtherTypesAndNull)
{
    auto* before = engine->getCurrentGuitarProgram();
    log.clear();
    auto* song = nodeFromXml (R"(<Item Type="Music" ID="11111111111111111111111111111111" Name="Song"/>)");
    ASSERT_NE (song, nullptr);
    // The result is true although nothing is applied, so it does not tell whether the program
    // changed; the pointer and the empty log below do.
    EXPECT_TRUE (engine->applyGuitarProgram (song, true));
    EXPECT_TRUE (engine->applyGuitarProgram (nullptr, true));
    engine->applySieveProgram (song, true);
    song->release();
    // An apply that takes effect installs a new copy, so an unchanged pointer means the current
    // program was left alone.
    EXPECT_EQ (engine->getCurrentGuitarProgram(), before);
    EXPECT_TRUE (log.names.empty());
}

TEST_F (ProgramFixture, ListenersOfAnApplyRunWithTheEngineLockFree)
{
    // The audio thread only try-locks the engine lock; a listener that runs while the lock is held
    // would make it miss blocks for as long as the listener takes.
    struct Probe : CPKEffectListener
    {
        CPKEffectManager* engine = nullptr;
        std::vector<bool> lockFree;
        void probe()
        {
            bool got = false;
            // The attempt is made on another thread because a try_lock by the thread that already
            // owns the lock proves nothing: a recursive lock would grant it, and for std::mutex it
            // is undefined.
            std::thread other ([&] {
                got = engine->getEngineLock().try_lock();
                if (got)
                    engine->getEngineLock().unlock();
            });
            // The join makes the plain bool safe to read, since the other thread's write happens
            // before join() returns.
            other.join();
            lockFree.push_back (got);
        }
        void guitarProgramChanged (CPKEffectManager*) override { probe(); }
        void programModified (CPKEffectManager*) override { probe(); }
        void sieveProgramChanged (CPKEffectManager*) override { probe(); }
        void guitarProgramListChanged (CPKEffectManager*, CPKLibData*) override { probe(); }
    } probe;
    // Set before the probe is registered, because each callback uses this pointer.
    probe.engine = engine.get();
    engine->addListener (&probe);

    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    auto* item = nodeFromXml (ProgramRecipe().toXml());
    // The link is made in both directions by hand: the engine finds the program's list through the
    // parent. The item's reference passes to the list, so only the list is released at the end.
    list->children.push_back (item);
    item->parent = list;
    engine->applyGuitarProgram (item, true);
    auto* sieve = nodeFromXml (R"(<Item Type="Sieve_200" ID="22222222222222222222222222222222" Param1="1"/>)");
    engine->applySieveProgram (sieve, true);
    sieve->release();
    // The probe lives on the stack and must be unregistered before it goes out of scope.
    engine->removeListener (&probe);

    // Without a minimum number of calls the loop below would pass on an empty vector.
    ASSERT_GE (probe.lockFree.size(), 4u);
    for (bool free : probe.lockFree)
        EXPECT_TRUE (free);
    list->release();
}

TEST_F (ProgramFixture, ApplyingTwiceMakesTwoCopiesAndFollowsTheList)
{
    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    auto* item = nodeFromXml (ProgramRecipe().toXml());
    list->children.push_back (item);
    item->parent = list;

    log.clear();
    engine->applyGuitarProgram (item, true);
    auto* first = engine->getCurrentGuitarProgram();
    // The extra reference keeps the first copy alive after the engine replaces it. Its count can
    // then still be read, and its address cannot be reused by the second copy, which would defeat
    // the comparison of pointers.
    first->retain();
    engine->applyGuitarProgram (item, true);
    EXPECT_NE (engine->getCurrentGuitarProgram(), first);
    EXPECT_EQ (first->getRefCount(), 1); // only the test's reference is left
    first->release();
    EXPECT_EQ (engine->getGuitarProgramList(), list);
    // Both applies come from the same list, so only the first one changes it, while the program
    // itself is replaced twice.
    EXPECT_EQ (log.count ("guitarProgramListChanged"), 1);
    EXPECT_EQ (log.count ("guitarProgramChanged"), 2);

    // An item of no list clears the list, and says so.
    log.clear();
    auto* loose = nodeFromXml (ProgramRecipe().toXml());
    engine->applyGuitarProgram (loose, true);
    loose->release();
    EXPECT_EQ (engine->getGuitarProgramList(), nullptr);
    // Checked with ASSERT because the next line reads the first entry.
    ASSERT_EQ (log.lists.size(), 1u);
    EXPECT_EQ (log.lists[0], nullptr);
    list->release();
}

TEST_F (ProgramFixture, NavigationStepsThroughTheListWithWrap)
{
    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    // Appends a node and sets its parent, so that applying it makes this list the one to step
    // through.
    auto add = [list] (const juce::String& xml)
    {
        auto* node = nodeFromXml (xml);
        list->children.push_back (node);
        node->parent = list;
        return node;
    };
    ProgramRecipe a, b, c;
    a.id = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    b.id = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    c.id = "cccccccccccccccccccccccccccccccc";
    auto* nodeA = add (a.toXml());
    // A node that is no guitar program stands between the first and second programs, so stepping
    // by one position would land on it.
    add (R"(<Item Type="Music" ID="dddddddddddddddddddddddddddddddd"/>)");
    add (b.toXml());
    auto* nodeC = add (c.toXml());

    auto currentId = [this] { return engine->getCurrentGuitarProgram()->id; };
    engine->applyGuitarProgram (nodeC, true);
    // Only asks for the id and leaves the current program as it is. The path from here is C to A
    // by wrapping, A to B past the song, then back to A and, wrapping again, to C.
    EXPECT_EQ (engine->getNextGuitarProgramId(), juce::Uuid (a.id));
    engine->selectNextGuitarProgram();
    EXPECT_EQ (currentId(), juce::Uuid (a.id));
    engine->selectNextGuitarProgram(); // skips the song
    EXPECT_EQ (currentId(), juce::Uuid (b.id));
    engine->selectPreviousGuitarProgram();
    engine->selectPreviousGuitarProgram(); // wraps from the first to the last
    EXPECT_EQ (currentId(), juce::Uuid (c.id));

    // A list whose only program is the current one: nothing to step to.
    auto* single = CPKListData::createListNode ("Library", "S", CPKLibData::zeroId());
    auto* only = nodeFromXml (a.toXml());
    single->children.push_back (only);
    only->parent = single;
    engine->applyGuitarProgram (only, true);
    auto* current = engine->getCurrentGuitarProgram();
    engine->selectNextGuitarProgram();
    engine->selectPreviousGuitarProgram();
    // Applying the same program again would also have made a new copy, so the equal pointer shows
    // that no apply took place.
    EXPECT_EQ (engine->getCurrentGuitarProgram(), current);
    EXPECT_EQ (engine->getPreviousGuitarProgram(), nullptr);
    (void) nodeA;
    single->release();
    list->release();
}

TEST_F (ProgramFixture, ListReplacementRulesForTheSameLibrary)
{
    auto* one = CPKListData::createListNode ("Library", "One", CPKLibData::zeroId());
    auto* other = CPKListData::createListNode ("Library", "Other", CPKLibData::zeroId());
    engine->setGuitarProgramList (one, false);
    log.clear();
    // Setting the list that is already set is no change and must not reach the listeners.
    engine->setGuitarProgramList (one, false);
    EXPECT_TRUE (log.names.empty());
    // The second argument decides: with true a list that is already there stays, and with false
    // the new one replaces it and the listeners are told once.
    engine->setGuitarProgramList (other, true); // another library: kept as it is
    EXPECT_EQ (engine->getGuitarProgramList(), one);
    EXPECT_TRUE (log.names.empty());
    engine->setGuitarProgramList (other, false);
    EXPECT_EQ (engine->getGuitarProgramList(), other);
    EXPECT_EQ (log.count ("guitarProgramListChanged"), 1);
    // The engine lets go of the list before the test gives up its own references.
    engine->setGuitarProgramList (nullptr, false);
    one->release();
    other->release();
}

TEST_F (ProgramFixture, SieveApplySetsTheAlgorithmVersionByType)
{
    // Without the canceller unit in this build the values still reach the program.
    for (const char* type : { "Sieve", "Sieve_200" })
    {
        SCOPED_TRACE (type);
        // Only Param1, Param2 and Param9 are stored. They land at indices 0, 1 and 8, which leaves
        // index 3 to show what happens to a missing value.
        auto* item = nodeFromXml (juce::String ("<Item Type=\"") + type
                                  + "\" ID=\"33333333333333333333333333333333\" Param1=\"1\" Param2=\"0\" Param9=\"2\"/>");
        log.clear();
        engine->applySieveProgram (item, true);
        item->release();
        auto* sieve = engine->getCurrentSieveProgram();
        ASSERT_NE (sieve, nullptr);
        EXPECT_EQ (sieve->params[0], 1.0);
        // This differs from guitar programs, where a missing value becomes the model's default.
        EXPECT_EQ (sieve->params[3], 0.0); // a missing value is 0
        EXPECT_EQ (sieve->isVersion200(), juce::String (type) == "Sieve_200");
        EXPECT_EQ (log.count ("sieveProgramChanged"), 1);

        // Capturing with true gives the program a new id that is also its original id, so the id
        // it was applied with must not come back.
        auto* captured = engine->captureSieveProgram (true);
        ASSERT_NE (captured, nullptr);
        // The capture keeps the algorithm of the program it came from.
        EXPECT_EQ (CPKXml::getString (*captured->getXml(), "Type"), type);
        EXPECT_EQ (CPKXml::getInt (*captured->getXml(), "SieveVersion"), 459009);
        EXPECT_EQ (CPKXml::getDouble (*captured->getXml(), "Param9"), 2.0);
        EXPECT_EQ (captured->id, captured->originalId);
        EXPECT_NE (captured->id, juce::Uuid ("33333333333333333333333333333333"));

        // Applied again, the capture plays with the algorithm the original played with.
        const float version = engine->getParameterValue (CPKEffectTables::kindGuitarCanceller, 9, -1);
        engine->applySieveProgram (captured, true);
        // Two readings are compared, one taken before and one after the apply, so no particular
        // version number is assumed.
        EXPECT_EQ (engine->getParameterValue (CPKEffectTables::kindGuitarCanceller, 9, -1), version);
        EXPECT_EQ (engine->getCurrentSieveProgram()->isVersion200(), juce::String (type) == "Sieve_200");
        captured->release();
    }
}

TEST_F (ProgramFixture, CaptureIdentity)
{
    auto* a = engine->captureGuitarProgram (false);
    auto* b = engine->captureGuitarProgram (false);
    EXPECT_EQ (a->id, b->id);
    EXPECT_EQ (CPKXml::getString (*a->getXml(), "OriginalID"), CPKXml::getString (*b->getXml(), "OriginalID"));
    // With true each capture gets a fresh id, so two in a row differ from each other and from the
    // captures that kept the identity.
    auto* c = engine->captureGuitarProgram (true);
    auto* d = engine->captureGuitarProgram (true);
    EXPECT_EQ (c->id, c->originalId);
    EXPECT_EQ (CPKXml::getString (*c->getXml(), "ID"), CPKXml::getString (*c->getXml(), "OriginalID"));
    EXPECT_NE (c->id, d->id);
    EXPECT_NE (c->id, a->id);

    // The engine's own element holds the live values after a capture.
    state().programLevel = 12.5;
    auto* e = engine->captureGuitarProgram (false);
    // Reads the engine's own element and not the captured node: the level was changed only in the
    // live state, so 12.5 can have got here only through the capture. It has an exact binary form,
    // which allows the exact comparison.
    EXPECT_EQ (CPKXml::getDouble (*CPKXml::getChild (*engine->getCurrentGuitarProgram()->getXml(), "ProgramLevel"), "Param"), 12.5);
    for (auto* n : { a, b, c, d, e })
        n->release();
}

TEST_F (ProgramFixture, SieveTemplateDoesNotReplaceACurrentSieveProgram)
{
    auto* item = nodeFromXml (R"(<Item Type="Sieve_200" ID="44444444444444444444444444444444" Param1="1"/>)");
    engine->applySieveProgram (item, true);
    item->release();
    auto* current = engine->getCurrentSieveProgram();
    // Even when asked for, the template is only a starting point: the sieve program already
    // applied stays, down to the same object.
    engine->loadSieveProgramTemplate (true);
    EXPECT_EQ (engine->getCurrentSieveProgram(), current);
    engine->loadGuitarProgramTemplate (false); // nothing asked, nothing done
    EXPECT_EQ (CPKXml::getString (*engine->getCurrentGuitarProgram()->getXml(), "Name"), "INITIAL PROGRAM");
}

TEST_F (ProgramFixture, QueriesAPanePollsStayWholeWhileAnotherThreadApplies)
{
    // An apply on another thread replaces the current program and frees the old one; what a pane
    // polls on its tick must read the program under the engine lock or hold it (the tsan preset
    // reports a read of the freed program).
    const auto recipes = handMadePrograms();
    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    std::vector<CPKLibData*> items;
    for (const auto& r : recipes)
    {
        auto* node = nodeFromXml (r.toXml());
        list->children.push_back (node);
        node->parent = list;
        items.push_back (node);
    }
    engine->removeListener (&log); // the log is not made for two threads
    // Read before the thread starts, because a poll may still see the template until the first
    // apply has gone through.
    const int templateSelected = engine->getSelectedModule();
    std::atomic<bool> stop { false };
    // Goes through the recipes in turn, 0, 1, 2, 0 and so on, until it is told to stop. The list
    // keeps the items alive, so it must outlive this thread.
    std::thread applier ([&] {
        for (size_t i = 0; ! stop.load(); ++i)
            engine->applyGuitarProgram (items[i % items.size()], true);
    });

    // The applier may be at any recipe when a poll reads, so every recipe's selection is accepted,
    // and the template's too.
    auto selectedOfSomeRecipe = [&recipes, templateSelected] (int module)
    {
        if (module == templateSelected)
            return true;
        for (const auto& r : recipes)
            if (r.selected == module)
                return true;
        return false;
    };
    // Declared outside the loop so that the count can be checked after it.
    int polls = 0;
    for (; polls < 400; ++polls)
    {
        const int selected = engine->getSelectedModule();
        EXPECT_TRUE (selectedOfSomeRecipe (selected)) << selected;
        for (int m = 0; m < 9; ++m)
        {
            // The program may change between two calls, so the results are checked only against
            // bounds that hold for all recipes and never against each other.
            EXPECT_GE (engine->getCurrentModel (m), 0);
            EXPECT_GE (engine->getModuleOrderPosition (m), 0);
        }
        EXPECT_NE (engine->getEffect (0, -1, -1), nullptr);
        // From here on most results are dropped: the calls are made so that an unprotected read of
        // the program can show up as a crash or a reported race.
        engine->isControlPedalTargetModule (0);
        engine->isControlPedalTargetFunction (1);
        engine->isFootSwitchTargetSelectable (13);
        engine->isTapTargetAvailable (11);
        engine->getExpPedalTargetPosition();
        engine->isGuitarProgramComparing();
        engine->isCurrentGuitarProgramOnline();
        engine->getNextGuitarProgramId();
        engine->getPreviousGuitarProgramId();
        engine->getCombiHint (0);
        juce::String name;
        engine->getModelName (name, -1, -1, false);
        // Holding the program keeps it alive for the rest of this poll, so its id can be read
        // without the lock even if the applier has replaced it by then.
        const auto held = engine->holdCurrentGuitarProgram();
        ASSERT_NE (held, nullptr);
        EXPECT_FALSE (held->id.isNull());
    }
    // The thread has to be stopped and joined before the list is released, since it applies that
    // list's items.
    stop.store (true);
    applier.join();
    EXPECT_EQ (polls, 400);
    list->release();
}

// A crafted program file with values far outside every range (beyond what a 32-bit step holds): what
// plays, what is kept and what the value texts show all come from the parameter's own range.
TEST_F (ProgramFixture, LoadedValuesAreBroughtIntoEachParametersRange)
{
    // 3.0e9 is beyond the 32-bit limit of 2147483647, and 1.0e30 beyond 64 bits as well. Both
    // still fit in a float, so they are brought to the end of the range and not replaced by the
    // default as 1e300 is.
    for (const double wild : { 3.0e9, -3.0e9, 1.0e30 })
    {
        SCOPED_TRACE (wild);
        ProgramRecipe recipe;
        recipe.connected.fill (true);
        for (int m = 1; m < 9; ++m)
            recipe.params[static_cast<size_t> (m)].assign (static_cast<size_t> (paramRowsOf (m, recipe.models[static_cast<size_t> (m)])), wild);
        auto* item = nodeFromXml (recipe.toXml());
        ASSERT_NE (item, nullptr);
        ASSERT_TRUE (engine->applyGuitarProgram (item, true));
        item->release();
        int checked = 0;
        for (int m = 1; m < 9; ++m)
        {
            const int n = paramRowsOf (m, recipe.models[static_cast<size_t> (m)]);
            for (int k = 0; k < n; ++k)
            {
                SCOPED_TRACE ("module " + std::to_string (m) + " param " + std::to_string (k));
                const double lo = engine->getParameterMin (0, k, m, -1);
                const double hi = engine->getParameterMax (0, k, m, -1);
                // For a range of 0 to 100, 3.0e9 is expected as 100 and -3.0e9 as 0.
                const double expected = wild > 0 ? hi : lo;
                EXPECT_EQ (state().modules[static_cast<size_t> (m)].params[static_cast<size_t> (k)], expected);
                EXPECT_NEAR (engine->getParameterValue (0, k, m), expected, 1e-3 * (1.0 + std::abs (expected)));
                juce::String shown, ofTheEnd;
                engine->getParameterValueText (shown, 0, k, m);
                // Asks for the text of the range's end directly, to compare with the text of the
                // value now set; a text made from the unlimited stored value would differ.
                engine->getParameterValueTextFor (ofTheEnd, 0, k, expected, m);
                if (ofTheEnd.isNotEmpty())
                {
                    // units without the text request show their display text
                    EXPECT_EQ (shown, ofTheEnd);
                }
                ++checked;
            }
        }
        // Guards against passing with few or no parameters checked, should the row counts come
        // back as 0.
        EXPECT_GT (checked, 20);
    }
}
