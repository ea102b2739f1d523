#include "common/widgets/CPKLookAndFeel.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// The file chooser's own controls (its folder box above the list) as the program's look draws them:
// the folder's path reads at 4.5 : 1 or more on its ground, and letters that reach below the line
// (g, j, p, q, y) are drawn whole inside the box.
TEST (FileChooserLook, ThePathBoxReadsWholeAndClearly)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CMBXResource::getInstance();
    {
        CPKLookAndFeel look (CMBXResource::instance());
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        const auto folder = plektra::test::freshDir ("chooser") / "gypsy jq";
        std::filesystem::create_directories (folder);
        {
            juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                                juce::File (folder.string()), nullptr, nullptr);
            browser.setSize (600, 400);
            juce::ComboBox* pathBox = nullptr;
            for (auto* child : browser.getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                    pathBox = box;
            ASSERT_NE (pathBox, nullptr);
            ASSERT_TRUE (pathBox->getText().contains ("gypsy jq")) << pathBox->getText();

            const auto with = drawntext::render (*pathBox);
            const auto text = pathBox->getText();
            pathBox->setText ({}, juce::dontSendNotification);
            const auto without = drawntext::render (*pathBox);
            pathBox->setText (text, juce::dontSendNotification);
            drawntext::saveArtefact (with, "chooser", "path_box");

            const auto textColour = pathBox->findColour (juce::ComboBox::textColourId);
            const auto reading = drawntext::read (with, without, with.getBounds(), textColour);
            ASSERT_GT (reading.inked, 30);
            EXPECT_GE (reading.worst, 4.5) << "the path reads at " << reading.worst << " : 1";
            // The descenders end inside the box, above its lower edge, not cut by the text's own area.
            int lowest = -1;
            for (int y = 0; y < with.getHeight(); ++y)
                for (int x = 0; x < with.getWidth() - pathBox->getHeight(); ++x)
                    if (drawntext::differs (with.getPixelAt (x, y), without.getPixelAt (x, y)))
                        lowest = y;
            EXPECT_LT (lowest, pathBox->getHeight() - 2) << "the path's ink runs to the box's lower edge";
            // A letter with a descender goes below one without: the descenders are drawn.
            EXPECT_GT (reading.ink.getHeight(), (int) (0.5f * pathBox->getHeight())) << reading.ink.toString();
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    CMBXResource::releaseInstance();
}
