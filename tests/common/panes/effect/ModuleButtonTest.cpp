#include "EffectPaneFixture.h"

#include "common/library/CPKFXData.h"
#include "common/panes/effect/CPKFXModelLabel.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/panes/effect/CPKFXRoutingPane.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
juce::Image picture (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace

TEST_F (EffectPanes, ModuleOverlaysMarkOnlyMostlyOpaquePixels)
{
    CPKFXModule button (false);
    auto image = picture (4, 2, juce::Colour (0xFF336699));
    image.setPixelAt (1, 0, juce::Colour ((juce::uint8) 10, 20, 30, (juce::uint8) 153)); // alpha exactly 0.6
    image.setPixelAt (2, 0, juce::Colour ((juce::uint8) 10, 20, 30, (juce::uint8) 154));
    image.setPixelAt (3, 0, juce::Colours::transparentBlack);
    button.setModuleImage (&image, "Module_Test", true);
    EXPECT_EQ (button.getModuleImageName(), "Module_Test");
    EXPECT_EQ (button.getBounds().getWidth(), 4 + 2 * CPKFXModule::border);
    EXPECT_EQ (button.getHeight(), 2 + 2 * CPKFXModule::border);
    const auto& light = *button.getLightOverlay();
    const auto& dark = *button.getDarkOverlay();
    EXPECT_EQ (light.getPixelAt (0, 0).getARGB(), CPKFXModule::lightOverlayColour);
    EXPECT_EQ (dark.getPixelAt (0, 0).getARGB(), CPKFXModule::darkOverlayColour);
    EXPECT_EQ (light.getPixelAt (1, 0).getARGB(), image.getPixelAt (1, 0).getARGB());
    EXPECT_EQ (dark.getPixelAt (2, 0).getARGB(), CPKFXModule::darkOverlayColour);
    EXPECT_EQ (light.getPixelAt (3, 0).getARGB(), image.getPixelAt (3, 0).getARGB());
    // A null picture changes nothing, the name included.
    button.setModuleImage (nullptr, "Other", true);
    EXPECT_EQ (button.getModuleImageName(), "Module_Test");
}

TEST_F (EffectPanes, ModuleFitsItsBoxWithoutEnlargingAndTiltsOnce)
{
    CPKFXModule button (true);
    auto image = picture (80, 40, juce::Colours::orange);
    button.setModuleImage (&image, "M", false);
    button.setModuleSize (100, 50);
    EXPECT_FALSE (button.isScaledToFit());
    button.setModuleSize (40, 200); // narrower, taller: the width ratio alone
    EXPECT_TRUE (button.isScaledToFit());
    EXPECT_FLOAT_EQ (button.getFitScale(), 0.5f);
    EXPECT_FLOAT_EQ (button.getFitOffset().x, (80.0f - 40.0f) * 0.5f);
    EXPECT_FLOAT_EQ (button.getFitOffset().y, (240.0f - 20.0f) * 0.5f - 5.0f);

    CPKFXModule tilted (false); // no shadow under the half-opaque picture
    tilted.setModuleImage (&image, "M", true);
    tilted.showConnected();
    EXPECT_EQ (tilted.getWidth(), 120);
    tilted.showDisconnected();
    tilted.showDisconnected();
    EXPECT_EQ (tilted.getWidth(), 128 + 40);
    EXPECT_EQ (tilted.getHeight(), 48 + 40);
    EXPECT_FALSE (tilted.isUpright());
    tilted.showConnected();
    EXPECT_EQ (tilted.getWidth(), 120);

    // Drawn as a snapshot: the picture at (border, border), half opacity while bypassed.
    auto shot = tilted.createComponentSnapshot (tilted.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (30, 30).getARGB(), juce::Colours::orange.getARGB()) << shot.getPixelAt (30, 30).toString();
    tilted.setBypassed (true);
    shot = tilted.createComponentSnapshot (tilted.getLocalBounds());
    EXPECT_NEAR (shot.getPixelAt (30, 30).getAlpha(), 128, 2);
}

TEST_F (EffectPanes, ModelLabelPutsItsArrowAfterTheText)
{
    CPKFXModelLabel plain ("LabelModel", "Nothing...");
    CPKFXModelLabel slashed ("LabelModel", "Nothing../");
    for (auto* l : { &plain, &slashed })
    {
        l->setFont (juce::Font (13.0f, juce::Font::bold));
        l->setSize (150, 20);
    }
    const float plainX = plain.getFont().getStringWidthFloat ("Nothing...") + 16.0f;
    const float slashedX = slashed.getFont().getStringWidthFloat ("Nothing../") + 19.0f;
    EXPECT_FLOAT_EQ (plain.getMenuArrowPath().getBounds().getX(), plainX);
    EXPECT_FLOAT_EQ (slashed.getMenuArrowPath().getBounds().getX(), slashedX);
    EXPECT_EQ (plain.getMenuArrowPath().getBounds(), juce::Rectangle<float> (plainX, 4.0f, 8.0f, 8.0f));

    // Without the arrow nothing is drawn after the text; without the highlight no box under the mouse.
    CPKFXModelLabel empty ("LabelModel", "");
    empty.setSize (60, 20);
    empty.setShowsMenuArrow (false);
    const auto shot = empty.createComponentSnapshot (empty.getLocalBounds());
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ (shot.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

// The Amp's label names two models and is often wider than its slot; it grows past the slot into
// the room its neighbours leave, and next to their names in the chain it must leave them clear, in every order and with either neighbour
// taken out of the chain.
TEST_F (EffectPanes, ModelNamesInTheRoutingViewNeverOverlap)
{
    buildMainPane();
    auto* routing = body().getRoutingPane();
    ASSERT_NE (routing, nullptr);
    const std::array<std::array<int, 9>, 3> orders { { { 0, 1, 2, 3, 4, 5, 6, 7, 8 },
                                                       { 0, 5, 3, 4, 1, 2, 6, 7, 8 },
                                                       { 3, 4, 8, 7, 6, 5, 2, 1, 0 } } };
    for (const auto& order : orders)
        for (const int out : { -1, 2, 5 })
        {
            {
                CMBXScopedLock guard (engine->getEngineLock());
                auto* program = engine->getCurrentGuitarProgram();
                ASSERT_NE (program, nullptr);
                program->currentState.order = order;
                engine->queueChainUpdate (2);
            }
            for (int m = 0; m < 9; ++m)
                engine->connectModule (m, m != out);
            routing->moduleOrderChanged (engine, 0);
            gui->tick();
            routing->getAnimator().cancelAllAnimations (true);
            pump (5);
            const auto& amp = *routing->getModelNameLabel (3);
            EXPECT_TRUE (amp.getText().contains (" / ")) << amp.getText();
            EXPECT_LE (amp.getMenuArrowPath().getBounds().getRight(), (float) amp.getWidth());
            for (int a = 0; a < 9; ++a)
                for (int b = a + 1; b < 9; ++b)
                {
                    const auto* la = routing->getModelNameLabel (a);
                    const auto* lb = routing->getModelNameLabel (b);
                    if (la->isVisible() && lb->isVisible())
                    {
                        EXPECT_FALSE (la->getBounds().intersects (lb->getBounds()))
                            << "out " << out << ": " << la->getText() << " " << la->getBounds().toString() << " and "
                            << lb->getText() << " " << lb->getBounds().toString();
                    }
                }
        }
}

// At the section's full height (both racks, or one) the racks stand below the routing view's model
// names: the names' rows end where the racks begin at the latest, whichever module is selected.
TEST_F (EffectPanes, ModelNamesStayClearOfTheRacksAtTheSectionsFullHeight)
{
    for (const bool both : { true, false })
        for (const int module : { 0, 3, 8 })
        {
            SCOPED_TRACE (juce::String (both ? "both racks, module " : "one rack, module ") + juce::String (module));
            if (gui->isAlwaysAmpEditPanelShown() != both)
                gui->toggleAlwaysAmpEditPanelShown();
            CPKFXPane section;
            engine->setSelectedModule (module, false);
            auto& body = *section.getBodyPane();
            auto* routing = body.getRoutingPane();
            ASSERT_EQ (section.getHeight(), both ? 432 : 334);
            int shownRacks = 0;
            for (juce::Component* rack : { (juce::Component*) body.getAmpCabiBodyPane(), (juce::Component*) body.getEffectBodyPane() })
            {
                if (! rack->isVisible())
                    continue;
                ++shownRacks;
                for (int m = 0; m < 9; ++m)
                {
                    const auto* label = routing->getModelNameLabel (m);
                    if (! label->isVisible())
                        continue;
                    const auto inBody = label->getBounds() + routing->getPosition();
                    EXPECT_LE (inBody.getBottom(), rack->getY()) << label->getText() << " " << inBody.toString();
                }
            }
            EXPECT_EQ (shownRacks, both ? 2 : 1);
        }
}

namespace
{
// What a tile adds to the routing view where it stands: per pixel, how far the view drawn with it
// differs from the view drawn without it.
struct TileInk
{
    int width = 0, height = 0;
    std::vector<int> difference;

    bool marked (int i) const { return difference[(size_t) i] > 60; }
    // The share of the marked pixels' bounding box that they cover: a turned square leaves its corners empty.
    double fill() const
    {
        int left = width, right = -1, top = height, bottom = -1, count = 0;
        for (int i = 0; i < width * height; ++i)
            if (marked (i))
            {
                ++count;
                left = std::min (left, i % width);
                right = std::max (right, i % width);
                top = std::min (top, i / width);
                bottom = std::max (bottom, i / width);
            }
        return right < left ? 0.0 : count / double ((right - left + 1) * (bottom - top + 1));
    }
    // The median, over the pixels that `where` marks, of this difference against that one.
    double medianRatioTo (const TileInk& where) const
    {
        std::vector<double> ratios;
        for (int i = 0; i < width * height && i < where.width * where.height; ++i)
            if (where.marked (i))
                ratios.push_back (difference[(size_t) i] / (double) where.difference[(size_t) i]);
        if (ratios.empty())
            return 0.0;
        std::nth_element (ratios.begin(), ratios.begin() + (long) ratios.size() / 2, ratios.end());
        return ratios[ratios.size() / 2];
    }
    // The mean difference over the pixels that `where` marks.
    double meanWhere (const TileInk& where) const
    {
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < width * height && i < where.width * where.height; ++i)
            if (where.marked (i))
            {
                sum += difference[(size_t) i];
                ++count;
            }
        return count == 0 ? 0.0 : sum / count;
    }
};

TileInk inkOf (CPKFXRoutingPane& routing, CPKFXModule& tile)
{
    const auto area = tile.getBounds();
    const auto with = routing.createComponentSnapshot (area);
    tile.setVisible (false);
    const auto without = routing.createComponentSnapshot (area);
    tile.setVisible (true);
    TileInk ink;
    ink.width = area.getWidth();
    ink.height = area.getHeight();
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
        {
            const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
            ink.difference.push_back (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                      + std::abs (a.getBlue() - b.getBlue()));
        }
    return ink;
}
} // namespace

// The ALDOR WAH's tile in the routing view, drawn with the skin: upright and whole while the wah is on,
// half faded while it is bypassed, turned aside while it is out of the chain.
TEST_F (EffectPanes, TheWahsTileShowsWhetherItIsOn)
{
    buildMainPane();
    auto* routing = body().getRoutingPane();
    ASSERT_NE (routing, nullptr);
    engine->selectModel (3, 1, true, false, false, true, false);
    auto settle = [&]
    {
        gui->tick();
        routing->getAnimator().cancelAllAnimations (true);
        pump (5);
    };
    engine->connectModule (1, false);
    engine->setModuleActive (1, false);
    settle();
    auto& tile = *routing->getModuleButton (1);
    EXPECT_TRUE (tile.getModuleImageName().containsIgnoreCase ("wah")) << tile.getModuleImageName();
    const auto on = inkOf (*routing, tile);
    const double onLevel = on.meanWhere (on), onFill = on.fill();
    EXPECT_GT (onLevel, 100.0) << "the tile stands out of the view";
    EXPECT_GT (onFill, 0.6);

    engine->setModuleBypassed (1, false);
    settle();
    const double faded = inkOf (*routing, tile).medianRatioTo (on);
    // Drawn at half opacity: plainly fainter than on, yet still there.
    EXPECT_GT (faded, 0.35) << "bypassed: still there";
    EXPECT_LT (faded, 0.75) << "bypassed: faded";

    engine->setModuleActive (1, false);
    engine->disconnectModule (1, false);
    settle();
    const auto out = inkOf (*routing, tile);
    EXPECT_LT (out.fill(), 0.8 * onFill) << "out of the chain: turned aside, its box's corners empty";
    EXPECT_GT (out.width * out.height, on.width * on.height);

    engine->connectModule (1, false);
    settle();
    const auto back = inkOf (*routing, tile);
    EXPECT_NEAR (back.fill(), onFill, 0.02);
    EXPECT_NEAR (back.meanWhere (on), onLevel, 0.05 * onLevel);
}

// A tilted pedal under the mouse or pressed shows its picture with the light or dark wash over it,
// as an upright one does: not the wash alone, which is a blank diamond.
TEST_F (EffectPanes, ATiltedModuleUnderTheMouseOrPressedStillShowsItsPicture)
{
    // a face of light and dark stripes, like a name on a case
    juce::Image image (juce::Image::ARGB, 60, 58, true);
    for (int y = 0; y < 58; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixelAt (x, y, (x / 6) % 2 == 0 ? juce::Colour (0xFFE8E4D8) : juce::Colour (0xFF2A2A2C));
    CPKFXModule button (false);
    button.setModuleImage (&image, "ModulePdl_Test", true);
    button.setDraggable (true);
    button.showDisconnected();
    auto render = [&] (bool over, bool down) {
        juce::Image out (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (out);
        g.fillAll (juce::Colours::black);
        button.paintButton (g, over, down);
        return out;
    };
    // the middle of the turned picture
    const juce::Rectangle<int> middle (button.getWidth() / 2 - 12, button.getHeight() / 2 - 12, 24, 24);
    const double normal = drawntext::luminanceSpread (render (false, false), middle);
    ASSERT_GT (normal, 0.2);
    for (auto [over, down] : { std::pair { true, false }, std::pair { false, true } })
    {
        SCOPED_TRACE (down ? "pressed" : "mouse over");
        EXPECT_GT (drawntext::luminanceSpread (render (over, down), middle), normal * 0.5) << "the picture is gone under its wash";
    }
}

// With the pedals in the chain the Amp's label has less room between its neighbours' names: it
// gives way by a smaller face, never by cutting its two names ("ALDOR JUNIPER / AL..."). The label
// is drawn three times as large, as on a dense screen, and read back by the OCR program.
TEST_F (EffectPanes, TheAmpsCaptionStaysWholeWithThePedalsInTheChain)
{
    buildMainPane();
    auto* routing = body().getRoutingPane();
    ASSERT_NE (routing, nullptr);
    for (int m = 0; m < 9; ++m)
        engine->connectModule (m, true);
    routing->moduleOrderChanged (engine, 0);
    gui->tick();
    routing->getAnimator().cancelAllAnimations (true);
    pump (5);
    auto& amp = *routing->getModelNameLabel (3);
    const auto text = amp.getText();
    ASSERT_TRUE (text.contains (" / ")) << text;
    const int scale = 3;
    const auto image = drawntext::renderEnlarged (amp, scale);
    drawntext::saveArtefact (image, "panes/effect", "amp_caption_full_chain.png");
    // the words up to the menu arrow
    const int arrow = (int) amp.getMenuArrowPath().getBounds().getX();
    auto words = drawntext::readWords (image, { 0, 0, arrow * scale, image.getHeight() }, "amp-caption", 3);
    EXPECT_EQ (juce::String (words).removeCharacters (" "), text.removeCharacters (" "));
}
