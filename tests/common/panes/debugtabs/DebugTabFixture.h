#pragma once

#include "tests/common/panes/effect/EffectPaneFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// One row of a tab's table: component name, the text it shows and its bounds.
struct TabRow
{
    const char* name;
    const char* text;
    int x, y, w, h;
};

// The text a child shows: a label's, a button's caption, a group's caption, an editor's text.
inline juce::String shownText (juce::Component& c)
{
    if (auto* l = dynamic_cast<juce::Label*> (&c))
        return l->getText();
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        return b->getButtonText();
    if (auto* g = dynamic_cast<juce::GroupComponent*> (&c))
        return g->getText();
    if (auto* e = dynamic_cast<juce::TextEditor*> (&c))
        return e->getText();
    return {};
}

inline void expectRow (juce::Component* c, const TabRow& row, int index)
{
    SCOPED_TRACE (testing::Message() << "child " << index + 1 << " \"" << row.name << "\"");
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getName(), juce::String (row.name));
    if (row.text != nullptr)
    {
        EXPECT_EQ (shownText (*c), juce::String (row.text));
    }
    EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (row.x, row.y, row.w, row.h));
}

// A label as the debug tabs dress it: font, left and vertically centred, not editable, black on clear.
inline void expectDebugLabel (juce::Label& l, float height, bool bold)
{
    SCOPED_TRACE (l.getText().toStdString());
    EXPECT_FLOAT_EQ (l.getFont().getHeight(), height);
    EXPECT_EQ (l.getFont().isBold(), bold);
    EXPECT_FALSE (l.isEditableOnSingleClick());
    EXPECT_FALSE (l.isEditableOnDoubleClick());
    EXPECT_EQ (l.findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (l.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
}

// The engine, processor and GUI manager of the program, without a main window; screenshots of the
// tabs go to the test's artefact folder.
struct DebugTabs : EffectPanes
{
    static juce::File artefacts()
    {
        const juce::File folder (DEBUG_TABS_ARTEFACTS);
        folder.createDirectory();
        return folder;
    }
    // Draws the tab at the container's content size and keeps the picture; returns it.
    static juce::Image shoot (juce::Component& tab, const juce::String& name)
    {
        tab.setSize (550, 425);
        auto image = tab.createComponentSnapshot (tab.getLocalBounds(), true, 1.0f);
        const auto file = artefacts().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }
    // How many pixels of the picture are not white: a blank tab draws none.
    static int inkedPixels (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                    ++n;
        return n;
    }
};
