#include "common/panes/iteminfo/CPKGetInfoTabPane.h"

#include "common/app/CPKPreferences.h"
#include "common/gui/CPKLocalizationGui.h"
#include "common/panes/iteminfo/CPKGetInfoDescPane.h"
#include "common/panes/iteminfo/CPKGetInfoEffectInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoSieveInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoSongInfoPane.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKTabbedComponent.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
constexpr juce::uint32 tabColour = 0x1c000000u;
const char* const infoTabName = "ItemInfoTab_InfoButton";
const char* const descriptionTabName = "ItemInfoTab_DescriptionButton";
} // namespace

CPKGetInfoTabPane::CPKGetInfoTabPane (CPKLibData* it, int current, int m)
    : juce::Component ("PKGetInfoTabPane"), CPKItemInfoBase (it, current, m)
{
    tabLook = std::make_unique<CPKItemInfoButtonLook<CPKLookAndFeelTabButton>>();
    // White on the tabs' gloss reads at 2.3 : 1 without it.
    tabLook->buttonTextHalo = true;
    tabs = std::make_unique<CPKTabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (10);
    tabs->addTab (infoTabName, juce::Colour (tabColour), createInfoPage (true), true);
    tabs->addTab (descriptionTabName, juce::Colour (tabColour), new CPKGetInfoDescPane (item, isCurrentProgram, mode), true);
    tabs->setCurrentTabIndex (0);

    auto makeButton = [this] (std::unique_ptr<CPKTextButton>& slot, const char* name, const char* caption, int connected) {
        slot = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*slot);
        slot->setButtonText (caption);
        slot->setConnectedEdges (connected);
        slot->setRadioGroupId (10);
        slot->addListener (this);
        slot->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff181818u));
        slot->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff005aaeu));
        slot->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        slot->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        localizeComponentText (slot.get());
        slot->setFont (iteminfo::font (37));
        slot->setLookAndFeel (tabLook.get());
    };
    makeButton (infoButton, infoTabName, "Info", juce::Button::ConnectedOnRight);
    makeButton (descriptionButton, descriptionTabName, "Description", juce::Button::ConnectedOnLeft);
    tabs->setTabBarDepth (3);
    localizeTabNames (tabs.get());

    auto* prefs = CPKPreferences::instance();
    const int remembered = prefs != nullptr ? prefs->getIntValue ("GetInfo", "Settings", "TabIndex", 0) : 0;
    tabs->setCurrentTabIndex (0);
    tabs->setCurrentTabIndex (1);
    tabs->setCurrentTabIndex (remembered == 0 || remembered == 1 ? remembered : -1);
    infoButton->setToggleState (remembered == 0, juce::dontSendNotification);
    descriptionButton->setToggleState (remembered == 1, juce::dontSendNotification);
    setSize (600, 500);
}

CPKGetInfoTabPane::~CPKGetInfoTabPane()
{
    if (auto* prefs = CPKPreferences::instance())
        prefs->setIntValue ("GetInfo", "Settings", "TabIndex", tabs->getCurrentTabIndex());
    tabs.reset();
    infoButton->setLookAndFeel (nullptr);
    descriptionButton->setLookAndFeel (nullptr);
    infoButton.reset();
    descriptionButton.reset();
}

juce::Component* CPKGetInfoTabPane::createInfoPage (bool songForOtherTypes) const
{
    const auto type = iteminfo::attributeOf (item, "Type");
    if (iteminfo::isGuitarProgramType (type))
        return new CPKGetInfoEffectInfoPane (item, isCurrentProgram, mode);
    if (iteminfo::isSieveProgramType (type))
        return new CPKGetInfoSieveInfoPane (item, isCurrentProgram, mode);
    if (type == "Music" || songForOtherTypes)
        return new CPKGetInfoSongInfoPane (item, isCurrentProgram, mode);
    return nullptr;
}

void CPKGetInfoTabPane::putInfoPage (juce::Component* page)
{
    tabs->removeTab (0);
    tabs->addTab (iteminfo::text (infoTabName).isNotEmpty() ? iteminfo::text (infoTabName) : juce::String (infoTabName),
                  juce::Colour (tabColour), page, true, 0);
    const bool infoShown = infoButton->getToggleState();
    tabs->setCurrentTabIndex (infoShown ? 1 : 0);
    tabs->setCurrentTabIndex (infoShown ? 0 : 1);
}

juce::Component* CPKGetInfoTabPane::getInfoPage() const { return tabs->getTabContentComponent (0); }
juce::Component* CPKGetInfoTabPane::getDescriptionPage() const { return tabs->getTabContentComponent (1); }

void CPKGetInfoTabPane::paint (juce::Graphics& g)
{
    const float x = (float) (getWidth() / 2 - 100);
    g.setColour (juce::Colour (0x34ffffffu));
    g.fillRoundedRectangle (x, 2.0f, 200.0f, 24.0f, 5.0f);
    g.setColour (juce::Colour (0x13ffffffu));
    g.fillRoundedRectangle (x, 3.0f, 200.0f, 24.0f, 5.0f);
}

void CPKGetInfoTabPane::resized()
{
    const int w = getWidth(), h = getHeight();
    tabs->setBounds (0, 0, w, h);
    infoButton->setBounds (w / 2 - 101, 0, 100, 25);
    descriptionButton->setBounds (w / 2 - 1, 0, 100, 25);
}

void CPKGetInfoTabPane::applyChanges()
{
    for (int i = tabs->getNumTabs(); --i >= 0;)
        if (auto* page = dynamic_cast<CPKItemInfoBase*> (tabs->getTabContentComponent (i)))
            page->applyChanges();
}

void CPKGetInfoTabPane::showItem()
{
    if (item == nullptr)
        return;
    if (tabs->getNumTabs() == 2)
    {
        // A page decides its online look, author line and icon for the item it was built for.
        auto* current = dynamic_cast<CPKItemInfoBase*> (getInfoPage());
        const bool sameItem = current != nullptr && current->getItem() == item;
        if (! sameItem)
            if (auto* page = createInfoPage (false))
                putInfoPage (page);
    }
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* page = dynamic_cast<CPKItemInfoBase*> (tabs->getTabContentComponent (i)))
        {
            page->setItem (item);
            page->showItem();
        }
}

void CPKGetInfoTabPane::buttonClicked (juce::Button* button)
{
    if (button != infoButton.get() && button != descriptionButton.get())
        return;
    const bool info = button == infoButton.get();
    tabs->setCurrentTabIndex (info ? 0 : 1);
    infoButton->setToggleState (info, juce::dontSendNotification);
    descriptionButton->setToggleState (! info, juce::dontSendNotification);
}
