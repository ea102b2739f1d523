/*
 * Checks that items come back unchanged after going from XML to an item, through its parsed state
 * and back to XML. The first suite runs one canonical sample of each listed kind and demands
 * identical text, also from a duplicate. The regression tests read kept input files whose text
 * need not be canonical, so writeTwiceAndCompare() demands less: the first write may change the
 * text, but copying, reading and writing again must change nothing more.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKXml.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace libtest;

namespace
{
struct RoundTripCase
{
    const char* name;
    const char* xmlText;
};

// Every item kind in the form the program writes it (canonical numbers, template attribute names).
const RoundTripCase roundTripCases[] = {
    { "song", R"(<Item Type="Music" ID="00000000000000000000000000000001" OriginalID="00000000000000000000000000000000" Name="Song" Artist="A" Time="187.5" TrackNumber="3" TotalTracks="12" Path="/music/a.wav" StartTime="1.25" EndTime="30" PitchChange="0" TempoChange="100"><Seq/></Item>)" },
    { "guitar program", R"(<Item Type="Effect" ID="00000000000000000000000000000002" PlektraVersion="1.52.4" Name="G"><Routing Module="4" ModuleName="Cabinet" Order1="0" Order2="2" Order3="1" Order4="3" Order5="4" Order6="5" Order7="6" Order8="7" Order9="8"/><Tuner ID="0" Model="0" IsBypassed="0" IsConnected="1" NumParams="1" Param1="440"/><Pedal1 ID="1" Model="6" IsBypassed="0" IsConnected="1" NumParams="5" Param1="12" Param2="0.649999976" Param3="3" Param4="4" Param5="1"/><Pedal2 ID="2" Model="2" IsBypassed="1" IsConnected="1" NumParams="1" Param1="100"/><Amp ID="3" Model="18" IsBypassed="0" IsConnected="1" NumParams="7" Param1="1" Param2="2" Param3="3" Param4="4" Param5="5" Param6="6" Param7="7"/><Cabinet ID="4" Model="11" IsBypassed="0" IsConnected="1" NumParams="0"/><NoiseReduction ID="5" Model="0" IsBypassed="1" IsConnected="1" NumParams="1" Param1="25"/><Modulation ID="6" Model="3" IsBypassed="0" IsConnected="1" NumParams="8" Param1="1" Param2="2" Param3="3" Param4="4" Param5="5" Param6="6" Param7="0" Param8="6"/><Delay ID="7" Model="9" IsBypassed="0" IsConnected="1" NumParams="6" Param1="500" Param2="40" Param3="30" Param4="50" Param5="1" Param6="6"/><Reverb ID="8" Model="14" IsBypassed="0" IsConnected="0" NumParams="6" Param1="1" Param2="2" Param3="3" Param4="4" Param5="5" Param6="6"/><ProgramLevel Param="100"/><ExpPedal TargetModule="-1" TargetParam="-1" Min="0" Max="100"/><ControlPedal1 Target="15" Factor="0"/><ControlPedal2 Target="0" Factor="6"/></Item>)" },
    { "sieve program", R"(<Item Type="Sieve" ID="00000000000000000000000000000003" Author="MARLOW" PlektraVersion="1.0.0" SieveVersion="459009" Param1="0" Param2="1" Param3="1" Param4="0.649999976" Param5="0" Param6="1.10000002" Param7="48" Param8="854" Param9="0"/>)" },
    { "version-200 sieve program", R"(<Item Type="Sieve_200" ID="00000000000000000000000000000004" Param1="1" Param2="2" Param3="3" Param4="4" Param5="5" Param6="6" Param7="7" Param8="8" Param9="-0.5"/>)" },
    { "library", R"(<Library ID="00000000000000000000000000000005" Name="L" MasterLibrary="Music"><Item Type="Music" Order="0"/></Library>)" },
};
} // namespace

class CPKItemRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// The song and the library match neither cast below, so for them this covers building and
// duplicating; the programs also pass through their parsed state.
TEST_P (CPKItemRoundTrip, XmlToItemToStateToXmlKeepsEveryAttribute)
{
    auto source = xml (GetParam().xmlText);
    // Taken from a separately parsed element, so a change made while building the item shows up
    // too.
    const std::string before = dump (*source);
    auto node = build (GetParam().xmlText);
    ASSERT_NE (node, nullptr);

    if (auto* fx = dynamic_cast<CPKFXData*> (node.get()))
    {
        ASSERT_TRUE (fx->parseProgramFromXml());
        // The state goes through a copy, as it does between the item and the effect engine.
        CPKProgramState state = fx->currentState;
        // Wiping the state first shows that the written values come from the copy and not from
        // leftovers of the parse.
        fx->currentState = CPKProgramState();
        fx->currentState = state;
        fx->writeProgramToXml();
        EXPECT_TRUE (fx->isUnchanged());
    }
    if (auto* sieve = dynamic_cast<CPKSieveData*> (node.get()))
    {
        ASSERT_TRUE (sieve->parseParamsFromXml());
        const auto params = sieve->params;
        // Nine zeros stand in for Param1 to Param9, wiped for the same reason as the program state
        // above.
        sieve->params.assign (9, 0.0);
        sieve->params = params;
        sieve->writeParamsToXml();
        EXPECT_FALSE (sieve->hasChanges());
    }
    EXPECT_EQ (dump (*node->getXml()), before);

    // An independent copy under the same ID carries the same data.
    NodePtr copy (CPKLibData::duplicateItem (node.get(), node->id));
    ASSERT_NE (copy, nullptr);
    // The dump includes the ID, which is why the copy has to be made under the node's own ID.
    EXPECT_EQ (dump (*copy->getXml()), before);
}

INSTANTIATE_TEST_SUITE_P (EveryItemKind, CPKItemRoundTrip, testing::ValuesIn (roundTripCases),
                          [] (const testing::TestParamInfo<RoundTripCase>& info)
                          {
                              // Test names may hold letters, digits and underscores, so
                              // "version-200 sieve program" turns into version_200_sieve_program.
                              // The cast is needed because std::isalnum is undefined for negative
                              // char values.
                              std::string n = info.param.name;
                              for (auto& c : n)
                                  if (! std::isalnum (static_cast<unsigned char> (c)))
                                      c = '_';
                              return n;
                          });

namespace
{
// Read, written, copied, read and written again: the two writes must agree, as the library-items
// fuzz target demands. Returns the first program found, or null.
NodePtr writeTwiceAndCompare (const juce::XmlElement& item)
{
    // A local copy, so nothing done here reaches the caller's element.
    juce::XmlElement element (item);
    NodePtr node (CPKLibData::createFromXml (&element));
    auto* fx = dynamic_cast<CPKFXData*> (node.get());
    // Items of other kinds have no program state to compare, and null tells the caller so.
    if (fx == nullptr)
        return nullptr;
    fx->parseProgramFromXml();
    fx->writeProgramToXml();
    NodePtr copy (CPKLibData::duplicateItem (fx, fx->id));
    auto* again = dynamic_cast<CPKFXData*> (copy.get());
    // ASSERT cannot be used in a function that returns a value, hence EXPECT followed by a
    // separate return.
    EXPECT_NE (again, nullptr);
    if (again == nullptr)
        return node;
    again->parseProgramFromXml();
    again->writeProgramToXml();
    // The false means that the order of attributes counts as well, so the second write has to keep
    // it.
    EXPECT_TRUE (again->getXml()->isEquivalentTo (fx->getXml(), false))
        << fx->getXml()->toString() << "\n---\n" << again->getXml()->toString();
    EXPECT_TRUE (again->currentState == fx->currentState);
    return node;
}

juce::File regressionInput (const char* name)
{
    // An empty name gives the folder itself.
    return juce::File (juce::String ((plektra::test::sourceDir() / "fuzz" / "regressions" / "library_items" / name).string()));
}
} // namespace

// Inputs the fuzz target found, kept under fuzz/regressions: what is written reads back the same,
// and what the reader refuses says why.
TEST (CPKItemRoundTripRegressions, FuzzFindingsWriteWhatReadsBackTheSame)
{
    const auto folder = regressionInput ("");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    // Without a minimum, an empty folder would pass with nothing tested. The count of files read
    // guards in the same way against nearly every file being refused.
    ASSERT_GE (files.size(), 2);
    int read = 0;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::String error;
        auto root = CPKXml::parseFile (file, &error);
        // The file name states the expected outcome: these two prefixes mark input that the parser
        // must refuse with a reason, and the other files must parse.
        if (file.getFileName().startsWith ("overread-") || file.getFileName().startsWith ("reference-to-no-character"))
        {
            EXPECT_EQ (root, nullptr);
            EXPECT_TRUE (error.contains ("not well-formed")) << error;
            continue;
        }
        ASSERT_NE (root, nullptr) << error;
        ++read;
        // The items are the children of the root. Those that are not programs give null and are
        // passed over.
        for (auto* item : root->getChildIterator())
            writeTwiceAndCompare (*item);
    }
    EXPECT_GE (read, 2);
}

// With nine significant digits 999999999 is written as it stands, while 1000000000 would become
// 1e+09. The pedal's ends are read as integers, which stop at the e, so that text would come back
// as 1. A larger value is therefore refused on reading and the default stays.
TEST (CPKItemRoundTripRegressions, PedalEndValuesBeyondWhatIsWrittenWholeAreNotTaken)
{
    auto root = CPKXml::parseFile (regressionInput ("exp_pedal_min_beyond_int.xml"));
    ASSERT_NE (root, nullptr);
    auto node = writeTwiceAndCompare (*root->getFirstChildElement());
    auto* fx = dynamic_cast<CPKFXData*> (node.get());
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->currentState.expPedal.min, CPKExpPedalAssignment().min); // kept its default
    EXPECT_EQ (fx->currentState.expPedal.max, 100.0);

    // The largest whole value written without an exponent is still taken, and reads back.
    for (const char* text : { "999999999", "-999999999", "12.5" })
    {
        SCOPED_TRACE (text);
        auto item = xml (R"(<Item Type="EffectEx" ID="00000000000000000000000000000009"><ExpPedal TargetModule="-1" TargetParam="-1" Min=")"
                         + std::string (text) + R"(" Max="1e300"/><ProgramLevel Param="1e300"/></Item>)");
        auto taken = writeTwiceAndCompare (*item);
        auto* p = dynamic_cast<CPKFXData*> (taken.get());
        ASSERT_NE (p, nullptr);
        // 12.5 goes the integer way too and is taken as 12.
        EXPECT_EQ (p->currentState.expPedal.min, static_cast<double> (CPKXml::parseInt (text)));
        EXPECT_EQ (p->currentState.expPedal.max, 1.0); // "1e300" is read as the integer 1
        EXPECT_EQ (p->currentState.programLevel, CPKProgramState().programLevel); // beyond what a unit takes
    }
}

// XML itself forbids the same attribute twice on one element, yet this file parses, so the first
// value has to win at each step. If the copy or the writer preferred the later one, the two writes
// would differ.
TEST (CPKItemRoundTripRegressions, ARepeatedAttributeKeepsItsFirstValueThroughTheCopy)
{
    auto root = CPKXml::parseFile (regressionInput ("repeated_attribute.xml"));
    ASSERT_NE (root, nullptr);
    auto node = writeTwiceAndCompare (*root->getFirstChildElement());
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (CPKXml::getString (*node->getXml(), "Name"), "first");
}
