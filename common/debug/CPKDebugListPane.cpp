#include "common/debug/CPKDebugListPane.h"

#include "common/debug/CPKDebugStyle.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/library/CPKListPane.h"

using namespace CPKDebugStyle;

CPKDebugListPane::CPKDebugListPane() : juce::Component ("PKDebugListPane")
{
    auto& choose = adopt (*this, chooseButton, std::make_unique<juce::TextButton> ("ButtonChoose", juce::String()));
    choose.setButtonText ("Choose...");
    choose.addListener (this);

    auto& search = adopt (*this, searchEditor, std::make_unique<juce::TextEditor> ("EditorSearch"));
    dressTextEditor (search);

    // Read once: the page keeps this view whatever the main window selects later.
    auto* library = CPKLibraryManager::instance();
    adopt (*this, listView, createLibraryListView (library != nullptr ? library->getSelectedNode() : nullptr, juce::Uuid::null(), {}));

    setSize (600, 400);
    search.addListener (this);
}

CPKDebugListPane::~CPKDebugListPane()
{
    chooseButton.reset();
    searchEditor.reset();
    listView.reset();
}

void CPKDebugListPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // The list view is the main window's, drawn for its dark ground: its rows' white names and the
    // translucent amber of the selected row need that ground under them, as in the main window. On
    // the page's white the selected row came out white on cream.
    if (listView != nullptr)
    {
        g.setColour (listGround);
        g.fillRect (listView->getBounds());
    }
}

void CPKDebugListPane::resized()
{
    chooseButton->setBounds (16, 8, 150, 24);
    searchEditor->setBounds (184, 8, getWidth() - 200, 24);
    if (listView != nullptr)
        listView->setBounds (0, 40, getWidth(), getHeight() - 40);
}
