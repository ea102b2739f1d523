#include "tests/common/widgets/TextContrastAudit.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Texts of known colours on known grounds, one of them faded through the graphics' opacity and
// one on a switched-off label.
struct Board : juce::Component
{
    juce::Label bright { {}, "White on charcoal" }, dim { {}, "Grey on grey" }, off { {}, "Switched off" };
    Board()
    {
        for (auto* l : { &bright, &dim, &off })
            addAndMakeVisible (*l);
        bright.setColour (juce::Label::textColourId, juce::Colours::white);
        dim.setColour (juce::Label::textColourId, juce::Colour (0xFF6E6E6E));
        off.setColour (juce::Label::textColourId, juce::Colour (0xFF5A5A5A));
        off.setEnabled (false);
        setSize (300, 130);
        bright.setBounds (10, 10, 280, 24);
        dim.setBounds (10, 40, 280, 24);
        off.setBounds (10, 100, 280, 24);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF222222));
        g.setColour (juce::Colour (0xFF444444));
        g.fillRect (10, 40, 280, 24);
        g.setColour (juce::Colours::white);
        g.setOpacity (0.4f);
        g.setFont (16.0f);
        g.drawText ("Faded by opacity", 10, 70, 280, 24, juce::Justification::centredLeft);
    }
};
} // namespace

// The auditor reads each text's ratio as the guidelines' formula gives it for the colours drawn,
// the opacity included, and leaves out what is switched off.
TEST (TextContrastAudit, ReadsEachTextAtTheRatioOfItsColoursAndSkipsSwitchedOffControls)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Board board;
    const auto audit = drawntext::auditTexts (board);
    const juce::Colour charcoal (0xFF222222);
    struct Case
    {
        int y;
        double expected;
    };
    const Case cases[] = {
        { 10, drawntext::contrast (juce::Colours::white, charcoal) },
        { 40, drawntext::contrast (juce::Colour (0xFF6E6E6E), juce::Colour (0xFF444444)) },
        { 70, drawntext::contrast (charcoal.overlaidWith (juce::Colours::white.withAlpha (0.4f)), charcoal) },
    };
    for (const auto& c : cases)
    {
        const drawntext::TextFinding* found = nullptr;
        for (const auto& f : audit.all)
            if (f.bounds.getY() >= c.y - 2 && f.bounds.getBottom() <= c.y + 26)
                found = &f;
        ASSERT_NE (found, nullptr) << "no text read at y " << c.y;
        EXPECT_NEAR (found->worst, c.expected, 0.05) << "y " << c.y;
    }
    for (const auto& f : audit.all)
        EXPECT_LT (f.bounds.getY(), 95) << "the switched-off label was read: " << f.where;
    // Only the two faint ones fall under 4.5 : 1.
    ASSERT_EQ (audit.below.size(), 2u) << audit.report();
    EXPECT_NE (audit.report().find ("Grey on grey"), std::string::npos) << audit.report();
}
