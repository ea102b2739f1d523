/*
 * Follows a guitar program between its XML element and the state record kept beside it.
 * parseProgramFromXml() fills currentState and makes referenceState equal to it; the tests then
 * change currentState and write it back with writeProgramToXml(). An edit is a difference between
 * the current and the reference state, or between the info attributes and their saved values. A
 * parse takes effect once until discardParsedProgram(), and a write before the first parse does
 * nothing, so the order of these calls matters.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKXml.h"

#include <gtest/gtest.h>

using namespace libtest;

namespace
{
// A program in the form the guitar-program template gives, values already canonical ("%.9g").
const char* fullProgram = R"(<Item Type="Effect" ID="000000000000000000000000000000aa" PlektraVersion="1.52.4" Name="P" Comment="c">
  <Routing Module="3" ModuleName="Amp" Order1="0" Order2="1" Order3="2" Order4="3" Order5="4" Order6="5" Order7="6" Order8="8" Order9="7"/>
  <Tuner ID="0" Model="0" IsBypassed="0" IsConnected="1" NumParams="1" Param1="440"/>
  <Pedal1 ID="1" FxVersion="16777216" Model="10" ModelName="Tube OD" IsBypassed="1" IsConnected="1" NumParams="3" Param1="35" Param2="0.649999976" Param3="-4.5"/>
  <Pedal2 ID="2" Model="7" IsBypassed="0" IsConnected="0" NumParams="3" Param1="1" Param2="2" Param3="3"/>
  <Amp ID="3" Model="2" IsBypassed="0" IsConnected="1" NumParams="7" Param1="50" Param2="51" Param3="52" Param4="53" Param5="54" Param6="55" Param7="56"/>
  <Cabinet ID="4" Model="6" IsBypassed="0" IsConnected="1" NumParams="0"/>
  <NoiseReduction ID="5" Model="0" IsBypassed="0" IsConnected="1" NumParams="1" Param1="25"/>
  <Modulation ID="6" Model="5" IsBypassed="0" IsConnected="0" NumParams="6" Param1="1" Param2="2" Param3="3" Param4="4" Param5="5" Param6="6"/>
  <Delay ID="7" Model="0" IsBypassed="0" IsConnected="1" NumParams="6" Param1="315" Param2="38" Param3="59" Param4="19" Param5="65" Param6="6"/>
  <Reverb ID="8" Model="2" IsBypassed="1" IsConnected="1" NumParams="5" Param1="53" Param2="37" Param3="54" Param4="0" Param5="46"/>
  <ProgramLevel Param="47.5"/>
  <ExpPedal TargetModule="3" TargetParam="0" Min="10" Max="90"/>
  <ControlPedal1 Target="9" Factor="3"/>
  <ControlPedal2 Target="12" Factor="11"/>
</Item>)";

// The pointer is borrowed from the node, which must outlive it. It is null when the item is of
// another kind.
CPKFXData* fx (const NodePtr& n)
{
    return dynamic_cast<CPKFXData*> (n.get());
}
} // namespace

TEST (CPKFXData, ProgramRoundTripsThroughTheState)
{
    auto node = build (fullProgram);
    const std::string before = dump (*node->getXml());
    ASSERT_TRUE (fx (node)->parseProgramFromXml());
    fx (node)->writeProgramToXml();
    EXPECT_EQ (dump (*node->getXml()), before);

    // Arrays count from 0 while the XML names count from 1: order[7] is Order8 and params[1] is
    // Param2. modules is indexed by module ID, so 1 is Pedal1 and 3 is the Amp.
    const auto& s = fx (node)->currentState;
    EXPECT_EQ (s.selectedModule, 3);
    EXPECT_EQ (s.order[7], 8);
    EXPECT_EQ (s.modules[1].model, 10);
    EXPECT_TRUE (s.modules[1].isBypassed);
    EXPECT_EQ (s.modules[1].params[1], 0.649999976);
    EXPECT_EQ (s.modules[3].numParams, 7);
    EXPECT_EQ (s.programLevel, 47.5);
    EXPECT_EQ (s.expPedal.targetModule, 3);
    EXPECT_EQ (s.controlPedals[0].target, 9);
    EXPECT_EQ (s.controlPedals[0].state, 1);
    EXPECT_EQ (s.controlPedals[1].factor, 11);
    EXPECT_EQ (s.modules[0].numParams, 0); // the Tuner's count is never read
    EXPECT_TRUE (fx (node)->isUnchanged());
}

TEST (CPKFXData, ParseOnceAndMissingFieldsKeepTheirValues)
{
    auto node = build ("<Item Type=\"Effect\"><Routing Order3=\"7\"/><Amp NumParams=\"2\" Param2=\"4\"/>"
                       "<ExpPedal TargetModule=\"6\" Min=\"12.5\" Max=\"x\"/></Item>");
    auto* f = fx (node);
    // Set before the parse, so that a value left alone can be told from one reset to a default.
    f->currentState.modules[3].params[0] = 9.0;
    ASSERT_TRUE (f->parseProgramFromXml());
    // A second parse is refused, so the XML cannot overwrite edits made in currentState since the
    // first.
    EXPECT_FALSE (f->parseProgramFromXml());

    const auto& s = f->currentState;
    EXPECT_EQ (s.order[2], 7);
    EXPECT_EQ (s.order[3], 3);
    EXPECT_EQ (s.modules[3].params[0], 9.0); // absent Param1 keeps the value
    EXPECT_EQ (s.modules[3].params[1], 4.0);
    EXPECT_EQ (s.modules[6].numParams, 0);
    EXPECT_EQ (s.expPedal.targetModule, 1); // TargetParam missing: neither is taken
    EXPECT_EQ (s.expPedal.min, 12.0);       // read as an integer
    EXPECT_EQ (s.expPedal.max, 0.0);
    // The reference is taken from the finished state, including the 9.0 that the XML did not
    // supply.
    EXPECT_EQ (f->referenceState, f->currentState);

    // 12.5 was read as 12, so writing changes the attribute's text.
    f->writeProgramToXml();
    auto* exp = node->getXml()->getChildByName ("ExpPedal");
    EXPECT_EQ (exp->getStringAttribute ("Min"), "12");
}

TEST (CPKFXData, ValuesFromOutsideStayWithinTheRecord)
{
    // NumParams beyond the ten places, out-of-range indices and non-numbers: clamped or refused.
    auto node = build ("<Item Type=\"Effect\"><Routing Module=\"40\" Order1=\"-1\" Order2=\"9\" Order3=\"4\"/>"
                       "<Amp Model=\"99\" NumParams=\"5000\" Param1=\"1\" Param10=\"10\" Param11=\"11\"/>"
                       "<Delay Model=\"-3\" NumParams=\"-2\" Param1=\"nan\"/>"
                       "<Reverb NumParams=\"2\" Param1=\"inf\" Param2=\"2\"/>"
                       "<ProgramLevel Param=\"nan\"/>"
                       "<ExpPedal TargetModule=\"12\" TargetParam=\"500\"/>"
                       "<ControlPedal1 Target=\"77\" Factor=\"12\"/><ControlPedal2 Target=\"3\" Factor=\"-1\"/></Item>");
    auto* f = fx (node);
    ASSERT_TRUE (f->parseProgramFromXml());
    const auto& s = f->currentState;
    // A refused index leaves the default: Module 40, Order1 -1 and Order2 9 give 1, 0 and 1, while
    // Order3 4 is in range and taken. Counts are clamped instead: a NumParams of 5000 becomes 10
    // and -2 becomes 0.
    EXPECT_EQ (s.selectedModule, 1);
    EXPECT_EQ (s.order[0], 0);
    EXPECT_EQ (s.order[1], 1);
    EXPECT_EQ (s.order[2], 4);
    EXPECT_EQ (s.modules[3].model, 2);
    EXPECT_EQ (s.modules[3].numParams, 10);
    EXPECT_EQ (s.modules[3].params[9], 10.0);
    EXPECT_EQ (s.modules[7].model, 0);
    EXPECT_EQ (s.modules[7].numParams, 0);
    // Param1 is inf and leaves 0 here; a ProgramLevel of nan leaves the default of 10.
    EXPECT_EQ (s.modules[8].params[0], 0.0);
    EXPECT_EQ (s.modules[8].params[1], 2.0);
    EXPECT_EQ (s.programLevel, 10.0);
    EXPECT_EQ (s.expPedal.targetModule, 1);
    EXPECT_EQ (s.controlPedals[0].target, 5);
    EXPECT_EQ (s.controlPedals[0].factor, 6);
    EXPECT_EQ (s.controlPedals[1].target, 3);
    EXPECT_EQ (s.controlPedals[1].factor, 6);

    // params has ten places and the count can be changed from outside, so the limit has to hold on
    // writing as well as on reading. Without it the writer would read past the array.
    f->currentState.modules[3].numParams = 1000; // set by hand: the writer stays within the ten
    f->writeProgramToXml();
    auto* amp = node->getXml()->getChildByName ("Amp");
    EXPECT_EQ (amp->getStringAttribute ("NumParams"), "10");
    EXPECT_EQ (amp->getStringAttribute ("Param11"), "11"); // not ours: left as it was
}

TEST (CPKFXData, WritingTouchesOnlyWhatTheProgramOwns)
{
    auto node = build ("<Item Type=\"Effect\"><Tuner NumParams=\"1\" Param1=\"440\" Model=\"0\"/></Item>");
    auto* f = fx (node);
    const std::string before = dump (*node->getXml());
    // currentState still holds defaults at this point, and writing them would replace what the
    // item really contains.
    f->writeProgramToXml(); // before the first parse: nothing
    EXPECT_EQ (dump (*node->getXml()), before);

    f->parseProgramFromXml();
    f->currentState.programLevel = 20.0;
    f->writeProgramToXml();
    f->currentState.programLevel = 30.0;
    f->writeProgramToXml();
    const auto* e = node->getXml();
    // The two are Tuner and ProgramLevel: the writer creates no element for the modules the item
    // lacks, and the second write reuses the ProgramLevel of the first.
    EXPECT_EQ (e->getNumChildElements(), 2); // one ProgramLevel, added once
    EXPECT_EQ (e->getChildByName ("ProgramLevel")->getStringAttribute ("Param"), "30");
    EXPECT_EQ (e->getChildByName ("Tuner")->getStringAttribute ("Param1"), "440");
    EXPECT_EQ (e->getChildByName ("Tuner")->getStringAttribute ("NumParams"), "1");
}

TEST (CPKFXData, EditDetectionOnStateAndInfo)
{
    auto node = build (fullProgram);
    auto* f = fx (node);
    EXPECT_TRUE (f->hasSameStateAsSaved()); // not parsed: unchanged
    f->parseProgramFromXml();

    // None of these three counts as an edit: the Tuner's model, the selected module, and Param9 of
    // an Amp whose NumParams is 7. Param7, set after them, is in use and does count.
    f->currentState.modules[0].model = 3;
    f->currentState.selectedModule = 7;
    f->currentState.modules[3].params[8] = 1.0;
    EXPECT_TRUE (f->hasSameStateAsSaved());
    f->currentState.modules[3].params[6] = 1.0;
    EXPECT_FALSE (f->hasSameStateAsSaved());
    EXPECT_FALSE (f->isUnchanged());
    // Puts the state back, so that the checks below depend on the info alone.
    f->currentState = f->referenceState;

    auto* e = node->getXml();
    e->setAttribute ("Artist", "");
    EXPECT_TRUE (f->hasSameInfoAsSaved()); // absent and empty are equal
    e->setAttribute ("Name", "p");
    EXPECT_FALSE (f->hasSameInfoAsSaved()); // letter case counts
    EXPECT_FALSE (f->isUnchanged());

    juce::XmlElement info ("Item");
    info.setAttribute ("Name", "Only");
    // Copying replaces the whole set: the source has no Comment, so the old value c becomes an
    // empty string, and each name in infoAttributes is present afterwards.
    f->copyInfoFrom (&info);
    for (const char* name : CPKFXData::infoAttributes)
        EXPECT_TRUE (CPKXml::hasAttribute (*e, name)) << name;
    EXPECT_EQ (e->getStringAttribute ("Name"), "Only");
    EXPECT_EQ (e->getStringAttribute ("Comment"), "");
    // A null source has to be accepted without a crash.
    f->copyInfoFrom (nullptr);
}

TEST (CPKFXData, SavedCopyKindAndDiscard)
{
    auto node = build (fullProgram);
    auto* f = fx (node);
    f->parseProgramFromXml();

    CPKProgramState changed = f->currentState;
    changed.programLevel = 3.0;
    juce::XmlElement info ("Item");
    info.setAttribute ("Name", "Saved");
    // This changes the saved copy alone. currentState stays at 47.5 until setProgramState() below
    // takes over the saved values and puts the saved name into the XML.
    f->setSavedProgramState (changed, info);
    EXPECT_EQ (f->savedState.programLevel, 3.0);
    EXPECT_EQ (f->savedInfo.getStringAttribute ("Name"), "Saved");
    EXPECT_EQ (f->currentState.programLevel, 47.5);

    f->setProgramState (f->savedState, f->savedInfo);
    EXPECT_EQ (f->currentState.programLevel, 3.0);
    EXPECT_EQ (node->getXml()->getStringAttribute ("Name"), "Saved");
    EXPECT_TRUE (f->isParsed);

    // 0 and 1 are the known kinds; the numbers on either side of them give an empty Type.
    const struct { int kind; const char* type; } kinds[] = { { 0, "Effect" }, { 1, "EffectEx" }, { 2, "" }, { -1, "" } };
    for (const auto& k : kinds)
    {
        f->setProgramKind (k.kind);
        EXPECT_EQ (node->getXml()->getStringAttribute ("Type"), k.type);
    }

    // Discarding puts currentState back to its defaults, hence 10 instead of 3, and lets the next
    // parse go through. The second call returns false because nothing is parsed any more.
    EXPECT_TRUE (f->discardParsedProgram());
    EXPECT_FALSE (f->discardParsedProgram());
    EXPECT_EQ (f->currentState.programLevel, 10.0);
    EXPECT_TRUE (f->parseProgramFromXml());
}
