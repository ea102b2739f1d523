#include "common/gui/CPKAlerts.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/gui/ProgramLookFixture.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <gtest/gtest.h>

using OverwriteAlert = ProgramLookFixture;

TEST_F (OverwriteAlert, OneBlankBetweenTheNameAndTheRest)
{
    struct Row
    {
        const char* pattern;
        const char* expected;
    };
    for (auto r : { Row { "*** will be overwritten.", "Clean will be overwritten." },
                    Row { "Le programme ***sera remplac\xc3\xa9.", "Le programme Clean sera remplac\xc3\xa9." },
                    Row { "\xe3\x80\x8c***\xe3\x80\x8d", "\xe3\x80\x8c" "Clean \xe3\x80\x8d" }, Row { "no stars", "Clean " },
                    Row { "***", "Clean " } })
    {
        SCOPED_TRACE (r.pattern);
        EXPECT_EQ (buildOverwriteMessage (juce::String::fromUTF8 (r.pattern), "Clean"), juce::String::fromUTF8 (r.expected));
    }
}

// The window shows the check box's text once: the box draws it, and nothing is printed above the box.
TEST_F (OverwriteAlert, TheDontAskAgainTextIsShownOnce)
{
    // A box made with its text carries it as its component name too, which the window would print.
    juce::ToggleButton dontAsk ("Don't ask me again.");
    auto window = makeOverwriteAlert ("Clean", dontAsk);
    ASSERT_EQ (dontAsk.getParentComponent(), window.get());
    EXPECT_EQ (dontAsk.getButtonText(), "Don't ask me again.");
    const auto with = drawntext::render (*window);
    drawntext::saveArtefact (with, "gui", "overwrite_alert.png");
    // The lines of text from the top to the box, right of the icon: the title, the message and the
    // box's own line. A row is inked where something stands out of the row's median (the window's
    // picture runs from top to bottom, so along a row its ground is one colour).
    const int left = 95, right = dontAsk.getRight();
    int lines = 0, run = 0;
    for (int y = 0; y <= dontAsk.getBottom(); ++y)
    {
        std::vector<float> row;
        for (int x = left; x < right && y < dontAsk.getBottom(); ++x)
            row.push_back (with.getPixelAt (x, y).getBrightness());
        bool inked = false;
        if (! row.empty())
        {
            auto sorted = row;
            std::sort (sorted.begin(), sorted.end());
            const float median = sorted[sorted.size() / 2];
            inked = std::any_of (row.begin(), row.end(), [median] (float b) { return std::abs (b - median) > 0.3f; });
        }
        if (inked)
            ++run;
        else
        {
            lines += run > 3 ? 1 : 0;
            run = 0;
        }
    }
    EXPECT_EQ (lines, 3);
    dontAsk.setVisible (false);
    const auto without = drawntext::render (*window);
    // The warning icon at the top left is a warning triangle, not a framed word.
    const auto icon = CMBXResource::instance()->getImage ("Icon_Warning", "png");
    ASSERT_TRUE (icon.isValid());
    const auto iconArea = juce::Rectangle<int> (10, 10, icon.getWidth(), icon.getHeight());
    EXPECT_TRUE (drawntext::pointsUp (drawntext::silhouetteWidths (with, iconArea, with.getPixelAt (iconArea.getRight() + 2, iconArea.getBottom() - 2)), true));
    // The box's own text is there.
    const auto r = drawntext::read (with, without, dontAsk.getBounds(), juce::Colours::white);
    EXPECT_GT (r.inked, 60);
}

// Every question with the "Don't ask me again." box draws the box clear of its warning icon, with a
// message or without one: the icon's pixels are the same with the box shown and hidden.
TEST_F (OverwriteAlert, TheDontAskAgainBoxStaysClearOfTheIcon)
{
    auto text = [] (const char* key) { return CMBXResource::instance()->getString (key); };
    const auto icon = CMBXResource::instance()->getImage ("Icon_Warning", "png");
    ASSERT_TRUE (icon.isValid());
    const auto iconArea = juce::Rectangle<int> (10, 10, icon.getWidth(), icon.getHeight());
    struct Row
    {
        const char* what;
        juce::String title, message;
    };
    for (const auto& r : { Row { "list item", text ("AlertDialogWindow_DeletingItemOnList_Title"), {} },
                           Row { "library item", text ("AlertDialogWindow_DeletingItemOnList_Title"),
                                 text ("AlertDialogWindow_DeletingItemOnList_Message") },
                           Row { "folder", text ("AlertDialogWindow_DeletingFolder_Title"), text ("AlertDialogWindow_DeletingFolder_Message") },
                           Row { "source list", text ("AlertDialogWindow_DeletingSourceList_Title"), {} } })
    {
        SCOPED_TRACE (r.what);
        ASSERT_TRUE (r.title.isNotEmpty());
        juce::ToggleButton dontAsk;
        auto window = makeDontAskAgainQuestion (r.title, r.message, dontAsk);
        const auto with = drawntext::render (*window);
        drawntext::saveArtefact (with, "gui", juce::String ("dont_ask_again_") + juce::String (r.what).replace (" ", "_") + ".png");
        dontAsk.setVisible (false);
        const auto without = drawntext::render (*window);
        int changedUnderIcon = 0;
        for (int y = iconArea.getY(); y < iconArea.getBottom(); ++y)
            for (int x = iconArea.getX(); x < iconArea.getRight(); ++x)
                changedUnderIcon += with.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (changedUnderIcon, 0);
        // The box is drawn whole inside the window, its text too.
        EXPECT_TRUE (window->getLocalBounds().contains (dontAsk.getBounds()));
        EXPECT_GT (drawntext::read (with, without, dontAsk.getBounds(), juce::Colours::white).inked, 60);
    }
}
