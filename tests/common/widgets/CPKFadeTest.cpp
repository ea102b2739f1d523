// Fades on a window on the screen, as the panes run them: what is drawn after the second and third
// fade of the same component, not its flags.
#include "common/widgets/CPKFade.h"
#include "tests/support/IgnoreXErrors.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
// A window-sized parent on the desktop with a white text on black: a fade only animates what is on
// screen, and its fading picture is a child of the parent.
struct Shown : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    juce::Label text { "Status", "Loading..." };

    void SetUp() override
    {
        ignoreXErrorsAsTheProgramDoes();
        text.setColour (juce::Label::textColourId, juce::Colours::white);
        text.setFont (juce::Font (20.0f, juce::Font::bold));
        text.setBounds (10, 10, 180, 30);
        parent.setOpaque (true);
        parent.setBounds (100, 100, 200, 50);
        parent.addAndMakeVisible (text);
        parent.addToDesktop (0);
        parent.setVisible (true);
        ASSERT_TRUE (until ([this] { return text.isShowing(); }));
    }
    void TearDown() override { parent.removeFromDesktop(); }

    template <typename Condition>
    static bool until (Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return true;
    }

    // Pixels of the parent's picture (the text or its fading picture) light enough to be the text.
    int textPixels()
    {
        const auto shot = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        int lit = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                lit += shot.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return lit;
    }

    bool fadeEnded (juce::ComponentAnimator& animator = CPKFade::defaultAnimator())
    {
        return until ([&] { return ! animator.isAnimating (&text); });
    }
};
} // namespace

TEST_F (Shown, AFlashShowsItsTextEveryTime)
{
    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        SCOPED_TRACE (cycle);
        CPKFade::flash (text, 400);
        // The component is hidden at once; its picture fades from whole.
        EXPECT_GT (textPixels(), 40);
        ASSERT_TRUE (fadeEnded());
        EXPECT_EQ (textPixels(), 0);
    }
}

TEST_F (Shown, AFadedComponentShownAgainIsDrawnWhole)
{
    juce::ComponentAnimator own;
    for (auto* animator : { &CPKFade::defaultAnimator(), &own })
        for (int cycle = 1; cycle <= 3; ++cycle)
        {
            SCOPED_TRACE (cycle);
            CPKFade::fadeOut (text, 100, *animator);
            ASSERT_TRUE (fadeEnded (*animator));
            CPKFade::showAgain (text, *animator);
            EXPECT_GT (textPixels(), 40);
        }
    // Shown again while the fade still runs: the end of the fade does not hide it.
    CPKFade::fadeOut (text, 300);
    CPKFade::showAgain (text);
    ASSERT_TRUE (fadeEnded());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (350);
    EXPECT_TRUE (text.isVisible());
    EXPECT_GT (textPixels(), 40);
}
