/*
 * Checks the pictures from their table to the screen: the XML table and the PNG files are examined
 * with outside tools, then the embedded copies are looked up by group number and name through the
 * image manager. The shared fixture holds two managers over two stores of the same resources. One
 * decodes a whole group at the first lookup in it, the other decodes a picture when it is first
 * drawn, and the tests tell them apart by each manager's own decode count. Tests of an absent or
 * oversized table build a store of their own around a lambda that answers for the resources.
 */
#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/gui/CMBXDeferredImage.h"
#include "resources/EmbeddedResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <map>
#include <regex>

// The Images table, the drawn pictures and the image manager, read the way the program reads
// them: from the resources embedded in the binary.
namespace
{
// These are positions in the table, counted from 0, so with 39 groups the last valid one is 38.
constexpr int knobGroup = 27, sliderGroup = 28, buttonGroup = 29;

// The order of the members is needed: each manager takes a pointer to the store above it, and
// members are destroyed in reverse, so a store outlives its manager and JUCE outlives them both.
struct ImageManagerFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    CMBXResource resources { CMBXResource::embeddedFinder (1033) };
    CPKImageManager images { &resources };
    // The store the program makes: its bytes stay in the binary, so pictures decode when first used.
    CMBXResource programResources { CMBXResource::embeddedFinder (1033), true };
    CPKImageManager programImages { &programResources };
};

// Captures what the manager logs.
struct LogCapture : juce::Logger
{
    // JUCE has one current logger for the whole process and does not own it. The destructor must
    // clear it, or later messages would go to a destroyed object.
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& m) override { lines.add (m); }
    juce::StringArray lines;
};

std::string imagesXmlPath() { return (plektra::test::sourceDir() / "resources/xml/Images.xml").string(); }

// What count means depends on the layout: the stacked frames of a knob, the rows of a button.
struct SkinRow
{
    int group, width, height, count;
    std::string layout;
};

// Gives the manifest's rows by picture name. A file that cannot be opened gives an empty map and
// no error, so a caller has to check the size or look up a name it expects.
std::map<std::string, SkinRow> readManifest()
{
    std::map<std::string, SkinRow> rows;
    std::ifstream in (std::string (PLEKTRA_SKIN_DIR) + "/manifest.tsv");
    std::string line;
    // The first line is dropped before the loop, as it holds no picture.
    std::getline (in, line);
    while (std::getline (in, line))
    {
        juce::StringArray f;
        // The empty last argument means that quote marks do not group text; only tabs separate the
        // fields.
        f.addTokens (juce::String (line), "\t", "");
        // A line with fewer than six fields is passed over. The layout stands before the count in
        // the file but after it in the struct, hence f[5] ahead of f[4].
        if (f.size() >= 6)
            rows[f[0].toStdString()] = { f[1].getIntValue(), f[2].getIntValue(), f[3].getIntValue(), f[5].getIntValue(), f[4].toStdString() };
    }
    return rows;
}
} // namespace

// The third query counts the groups whose IsLoadOnlyOne is false and expects the same 39 as the
// first, so no group may have another value.
TEST (ImagesTable, XmllintCountsThirtyNineGroupsAndSixHundredFourNames)
{
    for (auto [xpath, expected] : { std::pair { "count(/Images/ImageGroup)", "39" }, std::pair { "count(//Image)", "604" },
                                    std::pair { "count(//ImageGroup[@IsLoadOnlyOne='false'])", "39" } })
    {
        SCOPED_TRACE (xpath);
        std::string out;
        ASSERT_EQ (plektra::test::runProgram ({ "xmllint", "--xpath", xpath, imagesXmlPath() }, &out), 0);
        // xmllint ends its answer with a line break, which has to go before the texts are
        // compared.
        EXPECT_EQ (juce::String (out).trim().toStdString(), expected);
    }
}

// Both tools are started once with the whole list of files rather than once for each picture.
TEST (SkinPictures, PngcheckPassesEveryPictureAndIdentifySizesMatchTheTable)
{
    const auto manifest = readManifest();
    // Guards the loop below, which would pass without checking anything if the manifest were
    // empty.
    ASSERT_GT (manifest.size(), 650u);
    std::vector<std::string> pngcheck { "pngcheck", "-q" };
    // The doubled backslash hands identify the two characters \n, which it turns into the line
    // break itself. Without it the answers would run together on one line.
    std::vector<std::string> identify { "identify", "-format", "%f %w %h\\n" };
    for (auto& [name, row] : manifest)
    {
        const auto path = std::string (PLEKTRA_SKIN_DIR "/").append (name).append (".png");
        pngcheck.push_back (path);
        identify.push_back (path);
    }
    std::string out;
    EXPECT_EQ (plektra::test::runProgram (pngcheck, &out), 0) << out;
    ASSERT_EQ (plektra::test::runProgram (identify, &out), 0);
    juce::StringArray lines;
    lines.addLines (juce::String (out));
    int checked = 0;
    for (auto& l : lines)
    {
        juce::StringArray f;
        f.addTokens (l, " ", "");
        // Lines that do not split into name, width and height are skipped here; the count at the
        // end notices if a picture was lost that way.
        if (f.size() != 3)
            continue;
        const auto name = f[0].upToLastOccurrenceOf (".png", false, false).toStdString();
        // A name that the manifest lacks makes at() throw, which fails the test instead of adding
        // an empty row.
        const auto& row = manifest.at (name);
        SCOPED_TRACE (name);
        EXPECT_EQ (f[1].getIntValue(), row.width);
        EXPECT_EQ (f[2].getIntValue(), row.height);
        // Strips: knobs stack their frames, buttons have three state columns by their rows.
        if (row.layout == "knob")
        {
            // A remainder would make the frames drift down the strip. Knob_MainPane is 3333 high
            // with 101 frames, which gives exactly 33 for each.
            EXPECT_EQ (row.height % row.count, 0);
        }
        if (row.layout == "button")
        {
            // The three state columns must be equally wide: Button_Calibration, 234 wide, has
            // columns of 78.
            EXPECT_EQ (row.width % 3, 0);
        }
        ++checked;
    }
    EXPECT_EQ (checked, (int) manifest.size());
}

TEST (SkinPictures, KnobStripsHaveTheirFramesAndButtonsTheirRows)
{
    const auto manifest = readManifest();
    for (auto [name, frames] : { std::pair { "Knob_MainPane", 101 }, std::pair { "Knob_Cask", 101 }, std::pair { "Knob_SieveKnob", 10 } })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (manifest.at (name).count, frames);
    }
    EXPECT_EQ (manifest.at ("Knob_MainPane").height, 3333);
    EXPECT_EQ (manifest.at ("Button_Calibration").width, 234);
    EXPECT_EQ (manifest.at ("Button_PlayStop").count, 4);
    EXPECT_EQ (manifest.at ("Button_TunerLed2").height, 22);
    EXPECT_EQ (manifest.at ("Button_General").width, 48);
    EXPECT_EQ (manifest.at ("Button_General").height, 32);
}

// The generator writes into a fresh folder, so the files compared there come from this run. The
// comparison is byte for byte, which means that a change in compression or metadata fails it even
// when the pixels are the same.
TEST (SkinPictures, TheGeneratorGivesTheSameBytesTwice)
{
    const auto dir = plektra::test::freshDir ("skin");
    std::string out;
    ASSERT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", (plektra::test::sourceDir() / "resources/generators/make_skin.py").string(),
                                            imagesXmlPath(), dir.string() },
                                          &out),
               0);
    for (auto name : { "Knob_Comp", "Button_PlayStop", "PaneBack_Amp_PRAIRIEModern", "CatalogBack_5x4General" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock a, b;
        ASSERT_TRUE (juce::File (juce::String (PLEKTRA_SKIN_DIR) + "/" + name + ".png").loadFileAsData (a));
        ASSERT_TRUE (juce::File (juce::String (dir.string()) + "/" + name + ".png").loadFileAsData (b));
        EXPECT_TRUE (a == b);
    }
}

TEST_F (ImageManagerFixture, EveryImageKeyOfTheEngineTablesResolves)
{
    // Counts the keys really looked up, so that empty tables cannot let the test pass.
    int asked = 0;
    auto expectImage = [&] (int group, const juce::String& key) {
        // An empty key means that the row has no picture; it is neither looked up nor counted.
        if (key.isEmpty())
            return;
        ++asked;
        EXPECT_NE (images.getImage (group, key), nullptr) << key << " in group " << group;
    };
    for (int module = 0; module < CPKEffectTables::numModules; ++module)
        for (int model = 0; model < CPKEffectTables::numModels (module); ++model)
        {
            const auto& c = CPKEffectTables::model (module, model)->columns;
            expectImage (CPKImageManager::getModuleImageGroup (module), c[ModelAttribute::ModuleImageKey]);
            expectImage (CPKImageManager::getPaneImageGroup (module), c[ModelAttribute::PaneImageKey]);
            // The catalog keys of modules 0 and 5 are left out of this check.
            if (module != 0 && module != 5)
            {
                expectImage (CPKImageManager::getCatalogRackGroup (module), c[ModelAttribute::CatalogLogoKey]);
                expectImage (CPKImageManager::getCatalogRackGroup (module), c[ModelAttribute::CatalogItemKey]);
                expectImage (CPKImageManager::getCatalogRackGroup (module), c[ModelAttribute::CatalogRackKey]);
            }
            // A model may have no control rows, in which case the pointer is null.
            if (const auto* rows = CPKEffectTables::controlRows (module, model))
                for (const auto& r : *rows)
                    for (const auto& key : { r.ControlImageName1, r.ControlImageName2 })
                    {
                        // The group comes from the prefix alone: "Knob_Comp" is sought in group
                        // 27, a "Slider_" name in 28, and a name with neither prefix in 29.
                        const int group = key.startsWith ("Knob_") ? knobGroup : key.startsWith ("Slider_") ? sliderGroup : buttonGroup;
                        expectImage (group, key);
                    }
        }
    for (int i = 0; i < CPKEffectTables::numCombinations; ++i)
    {
        const auto* combi = CPKEffectTables::combination (i);
        // Combinations belong to no module, so their groups are given directly: 17 and 22 are
        // numbers that the module mappings do not return.
        expectImage (17, combi->ModuleImageKey);
        expectImage (22, combi->CatalogLogoKey);
    }
    EXPECT_GT (asked, 300);
}

TEST_F (ImageManagerFixture, EveryPictureLiteralInTheSourcesIsEmbedded)
{
    // getImage (group, "name"), loadImage ("name", ...), applyImageToControl (c, group, "name", n), and
    // the panes' own wrappers over them (loadPicture, picture, image, load). The arguments before the
    // name hold no call with arguments of its own, so a literal given to an inner call is not taken.
    const std::regex literal (
        R"re(\b(getImage|loadImage|applyImageToControl|loadPicture|picture|image|load)\s*\(((?:[^;()]|\(\))*?)"([A-Za-z0-9_\-]+)")re");
    int found = 0;
    for (auto area : { "app", "common" })
        for (auto& entry : std::filesystem::recursive_directory_iterator (plektra::test::sourceDir() / area))
        {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
                continue;
            std::ifstream in (entry.path());
            // The extra parentheses around the first iterator are needed; without them the line
            // would declare a function instead of a string.
            const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it (text.begin(), text.end(), literal), end; it != end; ++it)
            {
                // The third capture is the quoted name. The pattern takes load (group(),
                // "Icon_Folder") but not load (group (2), "Icon_Folder"), as only an empty pair of
                // parentheses may stand before the name.
                const auto name = (*it)[3].str();
                // These literals are a resource type or the name of the table, not pictures.
                if (name == "png" || name == "PNG" || name == "Images")
                    continue;
                ++found;
                int total = 0;
                // With no buffer to fill, the call serves only to report the size of the resource
                // in total.
                resources.readResource (name, "png", nullptr, 0, &total);
                EXPECT_GT (total, 0) << name << " asked in " << entry.path();
            }
        }
    EXPECT_GT (found, 50) << "the scan no longer reaches the panes' pictures";
}

TEST_F (ImageManagerFixture, GroupsOutsideTheTableGiveNullAndLoadNothing)
{
    EXPECT_EQ (images.getGroupCount(), 39);
    EXPECT_EQ (images.getImage (-1, "Button_ClosePane"), nullptr);
    EXPECT_EQ (images.getImage (39, "Button_ClosePane"), nullptr);
    // The refused lookups above must not have decoded a group on the way.
    EXPECT_EQ (images.getDecodeCount(), 0);

    // This finder answers each request with an empty span, so the manager finds no table. It then
    // has no groups, and even group 29, valid elsewhere, gives null.
    CMBXResource empty { [] (const juce::String&, const juce::String&) { return std::span<const unsigned char> {}; } };
    CPKImageManager none { &empty };
    EXPECT_EQ (none.getGroupCount(), 0);
    EXPECT_EQ (none.getImage (29, "Button_ClosePane"), nullptr);
}

TEST_F (ImageManagerFixture, AGroupIsDecodedOnceOnFirstUseAndKeptUntilShutdown)
{
    auto* close = images.getImage (buttonGroup, "Button_ClosePane");
    ASSERT_NE (close, nullptr);
    // One lookup decodes the whole button group, 82 pictures. The number has to follow the table
    // when a picture is added to that group or taken out.
    EXPECT_EQ (images.getDecodeCount(), 82);
    EXPECT_EQ (images.getImage (buttonGroup, "Button_ClosePane"), close);
    EXPECT_NE (images.getImage (buttonGroup, "Button_PlayStop"), nullptr);
    // Two more lookups in the same group leave the count where it was, which shows that they were
    // answered from the decoded pictures.
    EXPECT_EQ (images.getDecodeCount(), 82);
    // exact, case-sensitive lookup
    EXPECT_EQ (images.getImage (buttonGroup, "button_closepane"), nullptr);
    // one name in two groups: two decoded copies
    EXPECT_NE (images.getImage (36, "PeakIndicator"), nullptr);
    EXPECT_NE (images.getImage (36, "PeakIndicator"), images.getImage (buttonGroup, "PeakIndicator"));
    // the empty group and the groups whose pictures have no resource still count as loaded
    EXPECT_EQ (images.getImage (4, "Anything"), nullptr);
    // Loaded tells that the group has been gone through, not that it holds a picture.
    EXPECT_TRUE (images.isGroupLoaded (4));
    EXPECT_EQ (images.getImage (18, "CatalogRack_TunerNeedle"), nullptr);
    EXPECT_TRUE (images.isGroupLoaded (18));
    EXPECT_EQ (images.getImage (23, "CatalogRackNR_PresenceNR"), nullptr);
}

TEST_F (ImageManagerFixture, PicturesDecodeToTheSamePixelsAsTheGeneralImageLoader)
{
    for (auto* manager : { &images, &programImages })
    for (auto [group, name] : { std::pair { 29, "Button_PlayStop" }, std::pair { 27, "Knob_Comp" }, std::pair { 20, "CatalogLogo_AmpISLEBlues" },
                                std::pair { 34, "Icon_Folder" } })
    {
        SCOPED_TRACE (juce::String (name) + (manager == &images ? " decoded at load" : " decoded when first used"));
        auto* decoded = manager->getImage (group, name);
        ASSERT_NE (decoded, nullptr);
        // The reference goes straight from the embedded bytes to JUCE's own loader, past both the
        // store and the manager.
        const auto bytes = plektra::resources::find (name, "png").bytes;
        const auto reference = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
        // The sizes must agree before the loop, which walks the reference's coordinates in both
        // pictures.
        ASSERT_EQ (decoded->getBounds(), reference.getBounds());
        int differing = 0;
        for (int y = 0; y < reference.getHeight(); ++y)
            for (int x = 0; x < reference.getWidth(); ++x)
                differing += decoded->getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

TEST_F (ImageManagerFixture, TheProgramsPicturesDecodeWhenFirstDrawnNotWhenTheirGroupLoads)
{
    auto* close = programImages.getImage (buttonGroup, "Button_ClosePane");
    ASSERT_NE (close, nullptr);
    EXPECT_TRUE (programImages.isGroupLoaded (buttonGroup));
    // The group counts as loaded although nothing in it is decoded: here loading hands out
    // pictures that know their size and leave the pixels for later.
    EXPECT_EQ (programImages.getDecodeCount(), 0);
    EXPECT_EQ (close->getBounds(), images.getImage (buttonGroup, "Button_ClosePane")->getBounds());
    auto* play = programImages.getImage (buttonGroup, "Button_PlayStop");
    ASSERT_NE (play, nullptr);
    // This second picture is never drawn in the test. It shows later that drawing its neighbour
    // from the same group leaves it alone.
    EXPECT_FALSE (CMBXDeferredImage::isDecoded (*play));

    // Drawing one picture decodes that one only, once; the pointer stays the one handed out.
    juce::Image canvas (juce::Image::ARGB, close->getWidth(), close->getHeight(), true);
    // The first pass sets off the decoding and the second must find it done, so the count below is
    // 1 and not 2.
    for (int pass = 0; pass < 2; ++pass)
    {
        juce::Graphics g (canvas);
        g.drawImageAt (*close, 0, 0);
    }
    EXPECT_EQ (programImages.getDecodeCount(), 1);
    EXPECT_TRUE (CMBXDeferredImage::isDecoded (*close));
    EXPECT_FALSE (CMBXDeferredImage::isDecoded (*play));
    EXPECT_EQ (programImages.getImage (buttonGroup, "Button_ClosePane"), close);
    // Despite its name this counts the pixels that equal the eager manager's copy, clear ones
    // included, so a full match is width times height. As the picture was drawn twice on one
    // canvas, a half-transparent pixel would come out denser than in the copy; a picture chosen
    // here should have only opaque or clear ones.
    int inked = 0;
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            inked += canvas.getPixelAt (x, y) == images.getImage (buttonGroup, "Button_ClosePane")->getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (inked, canvas.getWidth() * canvas.getHeight());

    // The same lookups give null as the eager manager's do.
    EXPECT_EQ (programImages.getImage (buttonGroup, "button_closepane"), nullptr);
    EXPECT_EQ (programImages.getImage (18, "CatalogRack_TunerNeedle"), nullptr);
    EXPECT_TRUE (programImages.isGroupLoaded (18));
}

TEST_F (ImageManagerFixture, AMissingPictureIsLoggedOnce)
{
    // Made after the fixture's managers, so it catches only what the lookups below log.
    LogCapture log;
    EXPECT_EQ (images.getImage (knobGroup, "Knob_Clove"), nullptr);
    EXPECT_EQ (images.getImage (knobGroup, "Knob_Clove"), nullptr);
    // The first lookup also loads the knob group, so the single line shows both that the repeat is
    // silent and that nothing else in the group was reported.
    EXPECT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("Knob_Clove"));
}

TEST_F (ImageManagerFixture, ATableWithMoreThanThirtyNineGroupsUsesTheFirstThirtyNine)
{
    juce::String xml ("<Images>");
    // The 45 groups hold the same picture, one that exists. A null from group 40 can then come
    // only from the limit and not from a missing resource.
    for (int i = 0; i < 45; ++i)
        xml << "<ImageGroup Name=\"G" << i << "\" IsLoadOnlyOne=\"false\"><Image Name=\"Knob_Comp\"/></ImageGroup>";
    xml << "</Images>";
    // The finder below returns a span into this string, so it must live as long as the store and
    // the manager that read it.
    const auto bytes = xml.toStdString();
    CMBXResource custom { [&] (const juce::String& name, const juce::String& type) {
        // Only the table is replaced; a request for a picture still reaches the embedded
        // resources, which lets Knob_Comp decode.
        if (name.equalsIgnoreCase ("Images"))
            return std::span<const unsigned char> (reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());
        return plektra::resources::find (name.toStdString(), type.toStdString()).bytes;
    } };
    // Set before the manager is built, so that messages from reading the table are caught as well
    // as those from the lookups.
    LogCapture log;
    CPKImageManager many { &custom };
    EXPECT_EQ (many.getGroupCount(), CPKImageManager::maxGroups);
    // Group 38 is the last one inside the limit of 39.
    EXPECT_NE (many.getImage (38, "Knob_Comp"), nullptr);
    EXPECT_EQ (many.getImage (40, "Knob_Comp"), nullptr);
    EXPECT_FALSE (log.lines.isEmpty());
}

// Modules 1 and 2 share their groups, so from there on the numbers are not simply one step apart:
// module 3 gives pane 3, module group 11 and rack 20. The racks also jump from 21 to 23 between
// modules 4 and 5. Numbers outside 0 to 8 give 0 from each of the three functions.
TEST (CPKImageManager, ModuleGroupMappings)
{
    struct Row
    {
        int module, pane, moduleGroup, rack;
    };
    for (auto r : { Row { 0, 1, 9, 18 }, Row { 1, 2, 10, 19 }, Row { 2, 2, 10, 19 }, Row { 3, 3, 11, 20 }, Row { 4, 4, 12, 21 },
                    Row { 5, 5, 13, 23 }, Row { 6, 6, 14, 24 }, Row { 7, 7, 15, 25 }, Row { 8, 8, 16, 26 }, Row { -1, 0, 0, 0 },
                    Row { 9, 0, 0, 0 } })
    {
        SCOPED_TRACE (r.module);
        EXPECT_EQ (CPKImageManager::getPaneImageGroup (r.module), r.pane);
        EXPECT_EQ (CPKImageManager::getModuleImageGroup (r.module), r.moduleGroup);
        EXPECT_EQ (CPKImageManager::getCatalogRackGroup (r.module), r.rack);
    }
}

// The list cells' pictures hold two 15 x 15 frames, normal over selected, each with its whole symbol:
// ink in each frame and none on the frame's first and last rows, where a symbol drawn over the
// whole picture would run across.
TEST_F (ImageManagerFixture, ListCellPicturesHoldTwoWholeFrames)
{
    for (const char* name : { "SeqView_Blank", "SeqView_Mix", "SeqView_GuitarProgram", "SeqView_SieveProgram", "SeqView_LoopA",
                              "SeqView_LoopB", "SeqView_Playing", "ListView_Speaker0", "ListView_Speaker1", "ListView_Speaker2",
                              "ListView_Missing", "ListView_EffectUsed", "ListView_SieveUsed" })
    {
        SCOPED_TRACE (name);
        // Read from the store directly, so the result does not depend on the picture's group in
        // the table.
        const auto picture = resources.getImage (name, "png");
        ASSERT_TRUE (picture.isValid());
        ASSERT_EQ (picture.getWidth(), 15);
        // The height must be 30 before the frames are read, as the second one is found by adding
        // 15 rows.
        ASSERT_EQ (picture.getHeight(), 30);
        for (int frame = 0; frame < 2; ++frame)
        {
            int inked = 0, onEdge = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 15; ++x)
                {
                    // An alpha of 60 or less, out of 255, is taken as the soft edge of a symbol
                    // and not as ink. For frame 1 and y 14 the row read is 1 * 15 + 14 = 29, the
                    // last of the picture.
                    const bool ink = picture.getPixelAt (x, frame * 15 + y).getAlpha() > 60;
                    inked += ink ? 1 : 0;
                    // Rows 0 and 14 of a frame are rows 0 and 14 of the picture for the first and
                    // rows 15 and 29 for the second, so a symbol crossing the middle shows up at
                    // 14 or 15.
                    onEdge += ink && (y == 0 || y == 14) ? 1 : 0;
                }
            EXPECT_GT (inked, 15) << frame;
            EXPECT_EQ (onEdge, 0) << frame;
        }
    }
}
