/*
 * Runs the importer of hardware program files on files that a Python script writes anew for each
 * test, and compares the XML it produces with hand-worked values. The first two tests go through
 * importHardwareProgramFile and look at what was appended to the master library "Effect"; the
 * first writes those items to a file and queries them with XPath, the second reads them in memory.
 * The third hands raw records to convertRecord with a catalog that takes its parameter ranges from
 * the engine, so that clamping is checked against real limits.
 */
#include "common/import/CPKHardwareProgramImporter.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// badRecord is the zero-based index of the bank record that is to name no engine model. The bank
// has 120 records, so 5 spoils one of them and 200 spoils none.
juce::File fixtures (int badRecord)
{
    const auto dir = importtest::dirFile ("sdlp");
    const auto script = plektra::test::sourceDir() / "tests/common/import/make_sdlp_fixtures.py";
    // ASSERT_EQ works only in functions returning void, so a failing script is merely recorded
    // here and the test goes on to fail at its own checks.
    EXPECT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, script.string(), dir.getFullPathName().toStdString(), std::to_string (badRecord) }), 0);
    return dir;
}

// The items of a library written to a file, for xmllint.
juce::File writeItems (const juce::File& dir, const std::vector<juce::XmlElement*>& items)
{
    juce::XmlElement root ("Items");
    for (auto* e : items)
        root.addChildElement (new juce::XmlElement (*e));
    const auto file = dir.getChildFile ("items.xml");
    EXPECT_TRUE (root.writeTo (file));
    return file;
}

} // namespace

TEST (CPKHardwareProgramImporter, ABankAddsItsProgramsInOrderAndSkipsTheOneNamingNoEngineModel)
{
    importtest::Program program (true);
    const auto dir = fixtures (5);
    auto* master = program.library->findMasterLibrary ("Effect", nullptr);
    // The library need not be empty at the start. New entries are appended, so those from this
    // index on are the imported ones.
    const auto before = master->children.size();
    const auto result = importHardwareProgramFile (dir.getChildFile ("bank.sdlp"));
    EXPECT_TRUE (result.readable);
    EXPECT_EQ (result.programs, 120);
    EXPECT_EQ (result.skipped, 1) << result.error;
    EXPECT_EQ (result.added, 119);
    ASSERT_EQ (master->children.size(), before + 119);
    std::vector<juce::XmlElement*> items;
    for (size_t i = before; i < master->children.size(); ++i)
        items.push_back (master->children[i]->getXml());
    const auto file = writeItems (dir, items);
    using importtest::xpath;
    // XPath counts from 1 and records from 0: items 1 to 5 are records 0 to 4. With record 5 left
    // out the two numbers agree from then on, so Item[6] is record 6 and Item[13] is record 13.
    EXPECT_EQ (xpath (file, "string(/Items/Item[1]/@Name)"), "PROG000");
    EXPECT_EQ (xpath (file, "string(/Items/Item[6]/@Name)"), "PROG006") << "record 5 was skipped";
    EXPECT_EQ (xpath (file, "count(/Items/Item[@Type='Effect'])"), "119");
    // Record 4: order code 4 gives 0, 1, 2, 3, 4, 5, 8, 6, 7; record 6 (code 6) writes no Order7.
    EXPECT_EQ (xpath (file, "concat(/Items/Item[5]/Routing/@Order7, /Items/Item[5]/Routing/@Order8, /Items/Item[5]/Routing/@Order9)"), "867");
    // The string value of a missing attribute is empty, just like that of an empty one; count
    // tells the two apart.
    EXPECT_EQ (xpath (file, "count(/Items/Item[6]/Routing/@Order7)"), "0");
    // Record 7: cabinet code 7 is model 7; record 8 (code 0). Record 1: reverb code 1 is model 2.
    EXPECT_EQ (xpath (file, "string(/Items/Item[7]/Cabinet/@Model)"), "7");
    EXPECT_EQ (xpath (file, "string(/Items/Item[2]/Reverb/@Model)"), "2");
    EXPECT_EQ (xpath (file, "string(/Items/Item[1]/Reverb/@Model)"), "0");
    // 301 is 0x012D, stored as the bytes 01 2D. Read in the wrong order they would give 0x2D01,
    // which is 11521.
    EXPECT_EQ (xpath (file, "string(/Items/Item[2]/Delay/@Param1)"), "301") << "big-endian 16 bits";
    EXPECT_EQ (xpath (file, "string(/Items/Item[1]/ExpPedal/@TargetModule)"), "-1");
    EXPECT_EQ (xpath (file, "string(/Items/Item[1]/ControlPedal2/@Factor)"), "6");
    // Record 13 has foot-switch code 13: a factor and no target.
    EXPECT_EQ (xpath (file, "count(/Items/Item[13]/ControlPedal1/@Target)"), "0");
    EXPECT_EQ (xpath (file, "count(/Items/Item[13]/ControlPedal1/@Factor)"), "1");
}

TEST (CPKHardwareProgramImporter, SingleProgramsShortFilesAndUnreadablePaths)
{
    importtest::Program program (true);
    const auto dir = fixtures (200);
    auto* master = program.library->findMasterLibrary ("Effect", nullptr);
    const auto before = master->children.size();

    auto result = importHardwareProgramFile (dir.getChildFile ("single.sdlp"));
    EXPECT_EQ (result.added, 1);
    const auto* single = master->children.back()->getXml();
    EXPECT_EQ (single->getStringAttribute ("Name"), "AB");
    // Volume pedal on Pedal FX 2, with pedal code 2 placed behind the cabinet.
    const auto* pedal2 = single->getChildByName ("Pedal2");
    EXPECT_EQ (pedal2->getIntAttribute ("Model"), 2);
    EXPECT_EQ (pedal2->getIntAttribute ("Param1"), 100);
    EXPECT_EQ (pedal2->getIntAttribute ("IsConnected"), 1);
    const auto* routing = single->getChildByName ("Routing");
    juce::String order;
    // Joins slots 1 to 6 into one string with a digit for each: in 034152 the first slot holds 0,
    // the fourth 1 and the sixth 2.
    for (int s = 1; s <= 6; ++s)
        order << routing->getStringAttribute ("Order" + juce::String (s));
    EXPECT_EQ (order, "034152");
    EXPECT_EQ (single->getChildByName ("ExpPedal")->getIntAttribute ("TargetModule"), 2);

    // A file without content for a name still adds a program, whose name is then empty.
    result = importHardwareProgramFile (dir.getChildFile ("empty.sdlp"));
    EXPECT_EQ (result.added, 1);
    EXPECT_EQ (master->children.back()->getXml()->getStringAttribute ("Name"), "");

    // A folder in place of a file has to come back as unreadable with an error text. Neither this
    // call nor the next adds anything, so the count ends at the two programs imported above.
    result = importHardwareProgramFile (dir);
    EXPECT_FALSE (result.readable);
    EXPECT_TRUE (result.error.isNotEmpty());
    result = importHardwareProgramFile (dir.getChildFile ("missing.sdlp"));
    EXPECT_FALSE (result.readable);
    EXPECT_EQ (master->children.size(), before + 2);
}

TEST (CPKHardwareProgramImporter, ExpressionPedalTargetsAndLoweredRanges)
{
    importtest::Program program (true);
    const auto dir = fixtures (200);
    // Model counts, control counts and ranges come from the engine, the rest are fixed answers. It
    // keeps only a reference, so the engine must outlive it; program is declared first and is
    // therefore destroyed last.
    struct FromEngine : CPKHardwareProgramImporter::EffectCatalog
    {
        CPKEffectManager& e;
        explicit FromEngine (CPKEffectManager& engine) : e (engine) {}
        int getModelCount (int m) const override { return e.getModelCount (m); }
        juce::String getModuleName (int) const override { return "M"; }
        juce::String getModelName (int, int) const override { return "N"; }
        int getEffectVersion (int, int) const override { return 1; }
        int getNumParameterControls (int m, int model) const override { return e.getNumParameterControls (m, model); }
        int getNumProgramParameters (int, int) const override { return 1; }
        // The catalog names the module, the model and then the parameter, while the engine wants
        // the parameter before the other two. All are plain ints, so a swap would compile
        // unnoticed.
        double getParameterMin (int m, int model, int i) const override { return e.getParameterMin (0, i, m, model); }
        double getParameterMax (int m, int model, int i) const override { return e.getParameterMax (0, i, m, model); }
    } catalog (*program.engine);
    auto convert = [&] (const char* name) {
        CPKHardwareProgramImporter::Record r {};
        juce::MemoryBlock bytes;
        EXPECT_TRUE (dir.getChildFile (juce::String ("record_") + name + ".bin").loadFileAsData (bytes));
        // The smaller size limits the copy: a longer file is cut at the end of the record, and a
        // shorter one leaves the zeros set above.
        std::memcpy (r.data(), bytes.getData(), std::min (r.size(), bytes.getSize()));
        return CPKHardwareProgramImporter::convertRecord (r, catalog, juce::Uuid());
    };

    auto e17 = convert ("exp17_mod5");
    ASSERT_NE (e17, nullptr);
    const auto* exp = e17->getChildByName ("ExpPedal");
    EXPECT_EQ (exp->getIntAttribute ("TargetModule"), 6);
    EXPECT_EQ (exp->getIntAttribute ("TargetParam"), 1);
    // clampTo captures this model, so the checks of the second record further down rely on both
    // records selecting the same modulation model.
    const int model = e17->getChildByName ("Modulation")->getIntAttribute ("Model");
    EXPECT_EQ (model, 6);
    // Rounds the limits inward so that the result is a whole number inside the range: limits of
    // 0.5 and 99.5 would become 1 and 99, and 101 would give 99.
    auto clampTo = [&] (int param, int v) {
        return (int) std::clamp<double> (v, std::ceil (catalog.getParameterMin (6, model, param)), std::floor (catalog.getParameterMax (6, model, param)));
    };
    EXPECT_EQ (exp->getIntAttribute ("Min"), clampTo (1, 101));
    EXPECT_EQ (exp->getIntAttribute ("Max"), clampTo (1, 901));

    auto e16 = convert ("exp16_mod5");
    ASSERT_NE (e16, nullptr);
    exp = e16->getChildByName ("ExpPedal");
    EXPECT_EQ (exp->getIntAttribute ("TargetParam"), 0);
    // The 50 comes off before clamping, and the order matters: with an upper limit of 500, 901
    // gives 851 and then 500, whereas clamping first would give 450.
    EXPECT_EQ (exp->getIntAttribute ("Min"), clampTo (0, 101 - 50)) << "lowered by 50, inside the range";
    EXPECT_EQ (exp->getIntAttribute ("Max"), clampTo (0, 901 - 50));
    const int p1 = e16->getChildByName ("Modulation")->getIntAttribute ("Param1");
    // Param attributes count from 1 and the catalog from 0, so Param1 is parameter 0. Here 20 - 50
    // is -30.
    EXPECT_GE (p1, (int) std::ceil (catalog.getParameterMin (6, model, 0))) << "byte 20 - 50 never below the range";

    auto volume = convert ("volume");
    ASSERT_NE (volume, nullptr);
    juce::String order;
    for (int s = 1; s <= 6; ++s)
        order << volume->getChildByName ("Routing")->getStringAttribute ("Order" + juce::String (s));
    EXPECT_EQ (order, "013452");

    auto name8 = convert ("name8");
    ASSERT_NE (name8, nullptr);
    EXPECT_EQ (name8->getStringAttribute ("Name"), "EIGHTCHR");
    auto sw = convert ("switch13");
    ASSERT_NE (sw, nullptr);
    EXPECT_FALSE (sw->getChildByName ("ControlPedal1")->hasAttribute ("Target"));
}
