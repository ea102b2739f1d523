#include "CatalogPaneFixture.h"

#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"
#include "tests/support/TestSupport.h"
#include "marlow_juce/common/CMBXResource.h"

// What a catalog tile's picture prints, read back by an OCR program (tesseract) from the drawn
// pixels, and where the brand's name plate lies over it.
namespace
{
// The drawn module picture of a cell, on black.
juce::Image drawnPicture (CPKCatalogCell& cell)
{
    auto* button = cell.getModuleButton();
    juce::Image image (juce::Image::RGB, button->getWidth(), button->getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    button->paintEntireComponent (g, true);
    return image;
}

// The cell of a model: the cells hold catalog positions.
CPKCatalogCell* cellOf (CPKCatalogBasePane& pane, int module, int model)
{
    for (int r = 0; r < pane.getRowCount(); ++r)
        for (int c = 0; c < pane.getColumnCount(); ++c)
            if (const int p = pane.getCellEntry (r, c)->index; p >= 0 && CPKEffectTables::modelAtCatalogPosition (module, p) == model)
                return pane.getCell (r, c);
    return nullptr;
}
} // namespace

// A pedal's tile prints its model's name as the engine's table spells it, whatever its picture's
// key is called ("OrgangeDist"); the words are read off the drawn tile.
TEST_F (CatalogPanes, APedalsTilePrintsItsModelsOwnName)
{
    CPKCatalogPedalPane pane (0);
    pane.buildLayout();
    struct Case
    {
        int model;
        const char* name;
    };
    // Orange Dist, whose pictures' stem is misspelt; U-Vibe, whose hyphen the stem drops; and one that
    // was always right.
    for (const auto& c : { Case { 14, "Orange Dist" }, Case { 5, "U-Vibe" }, Case { 9, "Treble Boost" } })
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (CPKEffectTables::model (1, c.model)->columns[ModelAttribute::ModelFullName], c.name);
        auto* cell = cellOf (pane, 1, c.model);
        ASSERT_NE (cell, nullptr);
        const auto picture = drawnPicture (*cell);
        drawntext::saveArtefact (picture, "panes/catalog", juce::String ("tile_") + c.name + ".png");
        // the words lie under the case's top strip, inside its rim
        const int b = CPKFXModule::border;
        const juce::Rectangle<int> words (b + 3, b + 58 / 3 + 1, 62 - 6, 58 - 58 / 3 - 4);
        EXPECT_EQ (drawntext::readWords (picture, words, c.name), c.name);
    }
}

// On the combination catalog's tiles the brand's name plate lies across the middle of the picture:
// the picture's own name stays clear of it.
TEST_F (CatalogPanes, TheNamePlateLeavesTheTilesOwnNameReadable)
{
    CPKCatalogCombiPane pane;
    pane.buildLayout();
    int tiles = 0;
    for (int r = 0; r < pane.getRowCount(); ++r)
        for (int c = 0; c < pane.getColumnCount(); ++c)
        {
            auto* cell = pane.getCell (r, c);
            if (cell == nullptr || ! cell->isEnabled())
                continue;
            SCOPED_TRACE (cell->getModelName());
            ++tiles;
            // the picture's words: light pixels of the module drawn without the plate
            auto* logo = cell->getLogoComponent();
            ASSERT_TRUE (logo->isVisible());
            logo->setVisible (false);
            const auto bare = drawntext::render (*cell);
            logo->setVisible (true);
            const auto plate = logo->getBounds().expanded (0, 1);
            const auto area = cell->getModuleButton()->getBounds();
            int words = 0, covered = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (drawntext::luminance (bare.getPixelAt (x, y)) > 0.45)
                    {
                        ++words;
                        covered += plate.contains (x, y) ? 1 : 0;
                    }
            EXPECT_GT (words, 20) << "the picture prints no name";
            EXPECT_EQ (covered, 0) << "the name plate covers the picture's name";
        }
    EXPECT_EQ (tiles, 20);
}

// A catalog's title and captions come from the interface language's table: the title is read back
// off the drawn label, in English, and in German and Japanese where the build runs this test again
// with the LANGUAGE of those (the program reads its language once, at its start); Japanese is drawn in
// the Japanese face.
TEST_F (CatalogPanes, TitlesFollowTheInterfaceLanguage)
{
    struct Case
    {
        int language;
        const char* pedalTitle;
        const char* combinationTitle;
        const char* cancel;
    };
    const Case cases[] = { { 1033, "PEDAL FX 1 MODEL CATALOG", "AMP/CABINET COMBINATION CATALOG", "Cancel" },
                           { 1031, "MODELLKATALOG PEDAL FX 1", "KATALOG DER AMP/BOX-KOMBINATIONEN", "Abbrechen" },
                           { 1041, nullptr, nullptr, nullptr } };
    const int language = CMBXResource::userInterfaceLanguage();
    SCOPED_TRACE (language);
    const Case* c = nullptr;
    for (const auto& row : cases)
        c = row.language == language ? &row : c;
    ASSERT_NE (c, nullptr) << "no case for this language";
    CPKCatalogPedalPane pedal (0);
    pedal.buildLayout();
    CPKCatalogCombiPane combination;
    combination.buildLayout();
    for (auto [pane, expected] : { std::pair<CPKCatalogBasePane*, const char*> { &pedal, c->pedalTitle }, { &combination, c->combinationTitle } })
    {
        auto* title = pane->getTitleLabel();
        const auto image = drawntext::render (*title);
        drawntext::saveArtefact (image, "panes/catalog",
                                 "title_" + juce::String (language) + "_" + juce::String (pane->getCatalogKind()) + ".png");
        if (expected != nullptr)
        {
            EXPECT_EQ (drawntext::readWords (image, image.getBounds(), "catalog-title", 2), expected);
            // the buttons too: Cancel drawn three times as large, as on a dense screen
            const auto button = drawntext::renderEnlarged (*pane->getButtonCancel(), 3);
            EXPECT_EQ (drawntext::readWords (button, button.getBounds().reduced (6, 9), "catalog-cancel", 3), c->cancel);
        }
        else
        {
            // Japanese: not the English, and drawn in the face that has its letters
            EXPECT_FALSE (title->getText().containsIgnoreCase ("CATALOG")) << title->getText();
            EXPECT_TRUE (title->getFont().getTypefacePtr()->getName().contains ("CJK")) << title->getFont().getTypefacePtr()->getName();
            EXPECT_GT (drawntext::warmInk (image, image.getBounds()), 100) << "the title draws nothing";
        }
    }
}

// Every text of the catalogs (title, captions, tiles' names, buttons) reads at 4.5 : 1 or more on
// what lies under it: a pedal catalog and the amp and cabinet combinations.
TEST_F (CatalogPanes, EveryTextReadsOnItsGround)
{
    CPKCatalogPedalPane pedal (0);
    pedal.buildLayout();
    CPKCatalogCombiPane combination;
    combination.buildLayout();
    for (CPKCatalogBasePane* pane : { static_cast<CPKCatalogBasePane*> (&pedal), static_cast<CPKCatalogBasePane*> (&combination) })
    {
        SCOPED_TRACE (pane->getCatalogKind());
        const auto audit = drawntext::auditTexts (*pane);
        drawntext::saveArtefact (audit.with, "panes/catalog", "texts_" + juce::String (pane->getCatalogKind()) + ".png");
        EXPECT_GT (audit.all.size(), 5u);
        EXPECT_TRUE (audit.below.empty()) << audit.report();
    }
}
