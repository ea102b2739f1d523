#include "common/panes/iteminfo/CPKGetInfoPane.h"

#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKLocalizationGui.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/iteminfo/CPKGetInfoTabPane.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKTextButton.h"

CPKGetInfoPane::CPKGetInfoPane (CPKListData* l, CPKLibData* it, int current, int m)
    : juce::Component ("PKGetInfoPane"), CPKItemInfoBase (it, current, m), list (l)
{
    tabPane = std::make_unique<CPKGetInfoTabPane> (item, isCurrentProgram, mode);
    addAndMakeVisible (*tabPane);
    auto makeButton = [this] (std::unique_ptr<CPKTextButton>& slot, const char* name, const char* caption) {
        slot = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*slot);
        slot->addListener (this);
        slot->setButtonText (caption);
        slot->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
        slot->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
        slot->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        slot->setLookAndFeel (&buttonLook);
    };
    makeButton (okButton, "Common_Action_OK", "OK");
    makeButton (cancelButton, "Common_Action_Cancel", "Cancel");
    makeButton (previousButton, "Common_Action_Previous", "Previous");
    makeButton (nextButton, "Common_Action_Next", "Next");
    background.reset (iteminfo::loadPicture ("PaneBack_Preferences"));
    setUpButtons();
    setSize (544, 575);
}

CPKGetInfoPane::~CPKGetInfoPane()
{
    tabPane.reset();
    for (auto* b : { okButton.get(), cancelButton.get(), previousButton.get(), nextButton.get() })
        b->setLookAndFeel (nullptr);
    iteminfo::releaseNode (list);
}

void CPKGetInfoPane::setUpButtons()
{
    const auto captionFont = iteminfo::font (38);
    for (auto* b : { okButton.get(), cancelButton.get(), previousButton.get(), nextButton.get() })
    {
        b->setFont (captionFont);
        b->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    for (auto* b : { cancelButton.get(), previousButton.get(), nextButton.get() })
        b->setWantsKeyboardFocus (false);
    updateOkButton();
    for (auto* b : { cancelButton.get(), previousButton.get(), nextButton.get() })
        localizeComponentText (b);

    okButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    // Stepping is offered only where the buttons are: in an upload dialog the arrows would upload.
    const bool stepping = list != nullptr && mode != 2;
    previousButton->setVisible (stepping);
    nextButton->setVisible (stepping);
    if (stepping)
    {
        previousButton->addShortcut (juce::KeyPress (juce::KeyPress::leftKey));
        nextButton->addShortcut (juce::KeyPress (juce::KeyPress::rightKey));
    }
    iteminfo::retainNode (list);
    showItem();
    auto* gui = CPKGuiManager::instance();
    const int dy = (gui != nullptr ? gui->adjustTextOffset (-2) : -2) + 2;
    for (auto* b : { okButton.get(), cancelButton.get(), previousButton.get(), nextButton.get() })
    {
        b->setTextOffset (0, dy);
        b->repaint();
    }
}

void CPKGetInfoPane::updateOkButton()
{
    const bool online = iteminfo::isOnlineItem (item);
    okButton->setName (mode == 2   ? "Common_Action_Upload"
                       : mode == 1 ? "Common_Action_Save"
                       : online    ? "Common_Action_Close"
                                   : "Common_Action_OK");
    localizeComponentText (okButton.get());
    cancelButton->setVisible (! online);
}

void CPKGetInfoPane::paint (juce::Graphics& g)
{
    if (background != nullptr)
        g.drawImage (*background, 0, 0, getWidth(), getHeight(), 0, 0, background->getWidth(), background->getHeight());
}

void CPKGetInfoPane::resized()
{
    const int w = getWidth(), h = getHeight();
    tabPane->setBounds (16, 16, 512, h - 66);
    okButton->setBounds (w - 127, 536, 111, 27);
    cancelButton->setBounds (w - 238, 536, 111, 27);
    previousButton->setBounds (17, 536, 111, 27);
    nextButton->setBounds (128, 536, 111, 27);
    updateTitle();
}

void CPKGetInfoPane::applyChanges() { tabPane->applyChanges(); }

juce::String CPKGetInfoPane::getItemTitle() const
{
    const auto type = iteminfo::attributeOf (item, "Type");
    const char* category = type == "Music"                           ? "LibraryTreeItem_AllMusic"
                           : iteminfo::isGuitarProgramType (type) ? "LibraryTreeItem_AllGuitarPrograms"
                           : iteminfo::isSieveProgramType (type)  ? "LibraryTreeItem_AllSievePrograms"
                                                                   : nullptr;
    if (category == nullptr)
        return {};
    return iteminfo::text (category) + " : " + iteminfo::displayNameOf (item);
}

void CPKGetInfoPane::updateTitle()
{
    if (item == nullptr)
        return;
    const auto title = getItemTitle();
    if (title.isNotEmpty())
        if (auto* top = getTopLevelComponent())
            top->setName (title);
}

CPKLibData* CPKGetInfoPane::neighbour (bool forwards) const
{
    if (list == nullptr || item == nullptr)
        return nullptr;
    // The list may be the library's own: its children stay still under the tree lock.
    auto* library = CPKLibraryManager::instance();
    std::unique_lock<CMBXCriticalSection> guard;
    if (library != nullptr)
        guard = std::unique_lock<CMBXCriticalSection> (library->getTreeLock());
    if (forwards)
        return list->findNextItemOfType (item->id, {}, false);
    return list->findPreviousItemOfType (item->id, {}, false);
}

void CPKGetInfoPane::showItem()
{
    tabPane->setItem (item);
    tabPane->showItem();
    if (item == nullptr)
    {
        previousButton->setEnabled (false);
        nextButton->setEnabled (false);
        return;
    }
    previousButton->setEnabled (neighbour (false) != nullptr);
    nextButton->setEnabled (neighbour (true) != nullptr);
    updateTitle();
    updateOkButton();
}

void CPKGetInfoPane::confirm()
{
    if (! iteminfo::isOnlineItem (item))
        applyChanges();
    iteminfo::closeDialog (*this, 0);
}

bool CPKGetInfoPane::step (bool forwards)
{
    if (list == nullptr || ! (forwards ? nextButton : previousButton)->isVisible())
        return false;
    if (! iteminfo::isOnlineItem (item))
        applyChanges();
    auto* next = neighbour (forwards);
    if (next == nullptr)
        return false;
    setItem (next);
    showItem();
    return true;
}

void CPKGetInfoPane::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
        confirm();
    else if (button == cancelButton.get())
        iteminfo::closeDialog (*this, 0);
    else if (button == previousButton.get())
        step (false);
    else if (button == nextButton.get())
        step (true);
}
