#include "common/panes/prefs/CPKPreferencesGeneralPane.h"

#include "common/app/CPKPreferences.h"
#include "common/app/SearchTabs.h"
#include "common/gui/CPKGuiManager.h"
#include "common/import/CPKAutoloadManager.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"
#include "common/widgets/CPKWidgetClock.h"

namespace
{
constexpr int contentWidth = 610, contentHeight = 550;
const juce::Colour white (0xFFFFFFFFu);

// Only an address the tab search can use is kept: http or https, with "@query" in a parameter.
bool isStorableTemplate (const juce::String& url)
{
    const auto lower = url.trim().toLowerCase();
    return (lower.startsWith ("http://") || lower.startsWith ("https://")) && SearchTabs::isUsableTemplate (url.trim());
}

const juce::String confirmation ("Confirmation"), settings ("Settings");
} // namespace

CPKPreferencesGeneralContent::CPKPreferencesGeneralContent()
    : juce::Component ("PKPreferencesGeneralPane"), prefs (CPKPreferences::instance()), gui (CPKGuiManager::instance()),
      autoload (CPKAutoloadManager::instance())
{
    addToggle (askWhenDeleting, "ButtonAskWhenDeleting", 7);
    addToggle (showHints, "ButtonShowHints", 8);
    addToggle (askPerformance, "ButtonAskPerformanceSetting", 8);
    knobMode = std::make_unique<CPKComboBox> ("ComboBoxKnobMode");
    knobMode->setComponentID ("ComboBoxKnobMode");
    addAndMakeVisible (*knobMode);
    knobMode->setExplicitFocusOrder (4);
    knobMode->setEditableText (false);
    knobMode->setJustificationType (juce::Justification::centredLeft);
    knobMode->setTextWhenNothingSelected ("Rotary ");
    knobMode->setTextWhenNoChoicesAvailable ("Rotary ");
    knobMode->addListener (this);
    addToggle (autoloadSong, "ButtonAutoloadSong", 1)->setTooltip ("Show ");
    addToggle (autoloadGuitar, "ButtonAutoloadGuitarProgram", 2)->setTooltip ("Show ");
    addToggle (autoloadSieve, "ButtonAutoloadSieve", 3)->setTooltip ("Show ");
    addLabel (knobLabel, "LabelKnobMode");
    addLabel (startUpLabel, "LabelStartUp");
    addLabel (basicLabel, "LabelBasicOperation");
    addLabel (viewLabel, "LabelView");
    addToggle (autoStart, "ButtonAutoStartOnOff", 3)->setTooltip ("Show ");
    addLabel (autoStartNote, "LabelAutoStartOnOffNote");
    autoStartNote->setJustificationType (juce::Justification::topLeft);
    autoStartNote->setColour (juce::Label::textColourId, juce::Colour (0xFFAAAAAAu));
    addLabel (tabSearchLabel, "LabelTabSearch");
    initializeUrl = std::make_unique<CPKTextButton> ("ButtonInitializeURL", juce::String());
    initializeUrl->setComponentID ("ButtonInitializeURL");
    addAndMakeVisible (*initializeUrl);
    initializeUrl->setExplicitFocusOrder (6);
    initializeUrl->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
    initializeUrl->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF2472C1u));
    initializeUrl->setColour (juce::TextButton::textColourOffId, white);
    initializeUrl->addListener (this);
    urlField = std::make_unique<CPKOSTextEditor> ("EditorURL", juce::String());
    urlField->setComponentID ("EditorURL");
    addAndMakeVisible (*urlField);
    urlField->setExplicitFocusOrder (5);
    urlField->setFont (juce::Font (15.0f));
    urlField->setJustificationType (juce::Justification::centredLeft);
    urlField->setColour (juce::Label::backgroundColourId, white);
    urlField->setColour (juce::Label::textColourId, juce::Colours::black);
    urlField->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    urlField->setColour (juce::TextEditor::backgroundColourId, white);
    addToggle (alwaysAmpEdit, "ButtonAlwaysAmpEditPanel", 8);
    addToggle (askGuitarOverwrite, "ButtonAskGuitarProgramOverwrite", 8);
    addToggle (askSieveOverwrite, "ButtonAskSieveProgramOverwrite", 8);
    setupControls();
    setSize (contentWidth, contentHeight);
    if (prefs != nullptr)
        prefs->addListener (this);
}

CPKPreferencesGeneralContent::~CPKPreferencesGeneralContent()
{
    alive->store (false);
    if (prefs != nullptr)
        prefs->removeListener (this);
    urlField->listener = nullptr;
}

CPKToggleButton* CPKPreferencesGeneralContent::addToggle (std::unique_ptr<CPKToggleButton>& member, const char* name, int focusOrder)
{
    member = std::make_unique<CPKToggleButton> (name);
    member->setComponentID (name);
    addAndMakeVisible (*member);
    member->setExplicitFocusOrder (focusOrder);
    member->setColour (juce::ToggleButton::textColourId, white);
    member->addListener (this);
    return member.get();
}

CPKLabel* CPKPreferencesGeneralContent::addLabel (std::unique_ptr<CPKLabel>& member, const char* name)
{
    member = std::make_unique<CPKLabel> (name, name);
    member->setComponentID (name);
    addAndMakeVisible (*member);
    member->setFont (juce::Font (15.0f));
    member->setJustificationType (juce::Justification::centredLeft);
    member->setEditable (false, false, false);
    member->setColour (juce::Label::textColourId, white);
    return member.get();
}

void CPKPreferencesGeneralContent::setupControls()
{
    using CPKPrefs::font;
    using CPKPrefs::text;
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    autoStartNote->setFont (font (30));
    knobLabel->setFont (font (29));
    tabSearchLabel->setFont (font (29));
    for (auto* l : { startUpLabel.get(), basicLabel.get(), viewLabel.get() })
        l->setFont (font (28));
    for (auto* t : { askWhenDeleting.get(), showHints.get(), askPerformance.get(), autoloadSong.get(), autoloadGuitar.get(),
                     autoloadSieve.get(), autoStart.get(), alwaysAmpEdit.get(), askGuitarOverwrite.get(), askSieveOverwrite.get() })
        t->setFont (font (29));
    initializeUrl->setFont (font (29));
    knobMode->font = font (29);

    const std::pair<juce::Component*, const char*> texts[] = {
        { askWhenDeleting.get(), "Preferences_General_View_AskWhenDeletingItemFromMasterLibrary" },
        { showHints.get(), "Preferences_General_View_ShowHints" },
        // The desktop's animations stand in for the visual-effects choice this warning is about.
        { askPerformance.get(), "Preferences_General_View_AskWhenBestPerformanceIsUnselected_Linux" },
        { autoloadSong.get(), "Preferences_General_StartUp_AutoloadSong" },
        { autoloadGuitar.get(), "Preferences_General_StartUp_AutoloadGuitarProgram" },
        { autoloadSieve.get(), "Preferences_General_StartUp_AutoloadSieveProgram" },
        { knobLabel.get(), "Preferences_General_BasicOperation_KnobMode" },
        { startUpLabel.get(), "Preferences_General_StartUp" },
        { basicLabel.get(), "Preferences_General_BasicOperation" },
        { viewLabel.get(), "Preferences_General_View" },
        { autoStart.get(), "Preferences_General_StartUp_AutoStartOnOff" },
        { autoStartNote.get(), "Preferences_General_StartUp_AutoStartOnOff_Detail" },
        { tabSearchLabel.get(), "Preferences_General_BasicOperation_TabSearch" },
        { initializeUrl.get(), "Preferences_General_BasicOperation_InitializeURL" },
        { alwaysAmpEdit.get(), "Preferences_General_View_AlwaysShowAmpEditPanel" },
        { askGuitarOverwrite.get(), "Preferences_General_View_WarnWhenOverwritingSaveGuitarProgram" },
        { askSieveOverwrite.get(), "Preferences_General_View_WarnWhenOverwritingSaveSieveProgram" },
    };
    for (const auto& [c, key] : texts)
    {
        if (auto* l = dynamic_cast<CPKLabel*> (c))
            l->setText (text (key), false);
        else if (auto* b = dynamic_cast<juce::Button*> (c))
            b->setButtonText (text (key));
    }
    knobMode->setColour (juce::ComboBox::textColourId, white);
    const auto highlight = CPKWidgetClock::get().dragHoverColour;
    urlField->setColour (juce::TextEditor::highlightColourId, highlight.withAlpha (0.7f));
    urlField->setColour (juce::TextEditor::focusedOutlineColourId, highlight);
    knobMode->addItem (text ("Menu_Preferences_General_BasicOperation_KnobMode_Linear"), 1);
    knobMode->addItem (text ("Menu_Preferences_General_BasicOperation_KnobMode_Rorary"), 2);
    initializeUrl->setTextOffset (0, 1);
    initializeUrl->repaint();
    urlField->listener = this;
}

void CPKPreferencesGeneralContent::resized()
{
    askWhenDeleting->setBounds (64, 400, 520, 24);
    showHints->setBounds (64, 373, 520, 24);
    askPerformance->setBounds (64, 481, 520, 24);
    knobMode->setBounds (179, 220, 210, 30);
    autoloadSong->setBounds (64, 43, 520, 24);
    autoloadGuitar->setBounds (64, 69, 520, 24);
    autoloadSieve->setBounds (64, 95, 520, 24);
    knobLabel->setBounds (64, 224, 116, 24);
    startUpLabel->setBounds (42, 15, 150, 24);
    basicLabel->setBounds (42, 195, 150, 24);
    viewLabel->setBounds (42, 346, 150, 24);
    autoStart->setBounds (64, 121, 520, 24);
    autoStartNote->setBounds (85, 145, 498, 40);
    tabSearchLabel->setBounds (64, 260, 91, 24);
    initializeUrl->setBounds (158, 294, 197, 28);
    urlField->setBounds (160, 259, 422, 24);
    alwaysAmpEdit->setBounds (64, 508, 520, 24);
    askGuitarOverwrite->setBounds (64, 427, 520, 24);
    askSieveOverwrite->setBounds (64, 454, 520, 24);
    updateFromPreferences();
}

void CPKPreferencesGeneralContent::updateFromPreferences()
{
    const auto f = CPKPrefs::font (29);
    knobLabel->setSize (f.getStringWidth (knobLabel->getText()) + 10, knobLabel->getHeight());
    knobMode->setTopLeftPosition (knobLabel->getRight(), knobMode->getY());
    tabSearchLabel->setSize (f.getStringWidth (tabSearchLabel->getText()) + 10, tabSearchLabel->getHeight());
    const int right = tabSearchLabel->getRight();
    urlField->setBounds (right, urlField->getY(), getWidth() - right - 30, urlField->getHeight());
    initializeUrl->setBounds (right, initializeUrl->getY(), f.getStringWidth (initializeUrl->getButtonText()) + 50,
                              initializeUrl->getHeight());

    auto setToggle = [] (CPKToggleButton& t, bool on) { t.setToggleState (on, juce::dontSendNotification); };
    if (autoload != nullptr)
    {
        setToggle (*autoloadSong, autoload->canLoad ("Music"));
        setToggle (*autoloadGuitar, autoload->canLoad ("Effect"));
        setToggle (*autoloadSieve, autoload->canLoad ("Sieve"));
    }
    auto stored = [this] (const char* section, const char* key) {
        return prefs == nullptr || prefs->getBoolValue (section, settings, key, true);
    };
    setToggle (*autoStart, stored ("Start", "AutoStart"));
    const int mode = gui != nullptr ? gui->getKnobMode (false) : 0;
    // A hand-edited mode outside the two choices shows (and is later stored as) Linear, never as -1.
    if (mode == 0 || mode == 1)
        knobMode->setSelectedItemIndex (mode, juce::sendNotificationAsync);
    else
        knobMode->setSelectedItemIndex (0, juce::dontSendNotification);
    if (prefs != nullptr)
        urlField->setText (prefs->getTabSearchUrl(), false);
    setToggle (*askWhenDeleting, stored ("Confirmation", "ListItemDeleteWarning"));
    setToggle (*showHints, gui == nullptr || gui->getShowHints());
    setToggle (*askPerformance, stored ("Confirmation", "VisualFxSettingWarning"));
    setToggle (*alwaysAmpEdit, gui == nullptr || gui->isAlwaysAmpEditPanelShown());
    setToggle (*askGuitarOverwrite, stored ("Confirmation", "GuitarProgramOverwriteWarning"));
    setToggle (*askSieveOverwrite, stored ("Confirmation", "SieveProgramOverwriteWarning"));
}

void CPKPreferencesGeneralContent::buttonClicked (juce::Button* button)
{
    const int state = button->getToggleState() ? 1 : 0;
    auto write = [&] (const char* section, const char* key) {
        if (prefs != nullptr)
            prefs->setIntValue (section, settings, key, state);
    };
    if (button == askWhenDeleting.get())
        write ("Confirmation", "ListItemDeleteWarning");
    else if (button == showHints.get())
    {
        if (gui != nullptr)
            gui->setShowHints (state != 0);
    }
    else if (button == askPerformance.get())
        write ("Confirmation", "VisualFxSettingWarning");
    else if (button == autoloadSong.get() || button == autoloadGuitar.get() || button == autoloadSieve.get())
    {
        if (autoload != nullptr)
            autoload->toggleCanLoad (button == autoloadSong.get() ? "Music" : button == autoloadGuitar.get() ? "Effect" : "Sieve");
    }
    else if (button == autoStart.get())
        write ("Start", "AutoStart");
    else if (button == initializeUrl.get())
        restoreDefaultTabSearchUrl();
    else if (button == alwaysAmpEdit.get())
    {
        if (gui != nullptr)
            gui->toggleAlwaysAmpEditPanelShown();
    }
    else if (button == askGuitarOverwrite.get())
        write ("Confirmation", "GuitarProgramOverwriteWarning");
    else if (button == askSieveOverwrite.get())
        write ("Confirmation", "SieveProgramOverwriteWarning");
}

void CPKPreferencesGeneralContent::restoreDefaultTabSearchUrl()
{
    if (prefs == nullptr)
        return;
    prefs->setTabSearchUrl (SearchTabs::getDefaultUrl());
    urlField->setText (prefs->getTabSearchUrl(), false);
}

void CPKPreferencesGeneralContent::comboBoxChanged (juce::ComboBox* box)
{
    const int index = box->getSelectedItemIndex();
    if (box == knobMode.get() && gui != nullptr && (index == 0 || index == 1))
        gui->setKnobMode (index);
}

void CPKPreferencesGeneralContent::preferenceChanged (CPKPreferences*, const juce::String&, const juce::String&, const juce::String&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateFromPreferences();
        return;
    }
    // Writes from other threads: one refresh on the message thread, however many arrive first.
    if (refreshPosted.exchange (true))
        return;
    juce::MessageManager::callAsync ([this, alive = alive] {
        if (! alive->load())
            return;
        refreshPosted = false;
        updateFromPreferences();
    });
}

void CPKPreferencesGeneralContent::osTextEditorTextChanged (juce::TextEditor& editor)
{
    if (prefs == nullptr)
        return;
    if (! editSessionOpen)
    {
        urlBeforeEdit = prefs->getTabSearchUrl();
        editSessionOpen = true;
    }
    const auto typed = editor.getText();
    if (isStorableTemplate (typed))
        prefs->setTabSearchUrl (typed);
}

void CPKPreferencesGeneralContent::osTextEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The field shows the old address again; the store goes back with it.
    if (editSessionOpen && prefs != nullptr && prefs->getTabSearchUrl() != urlBeforeEdit)
        prefs->setTabSearchUrl (urlBeforeEdit);
    editSessionOpen = false;
}

void CPKPreferencesGeneralContent::osTextEditorFocusLost (juce::TextEditor&)
{
    editSessionOpen = false;
    initializeUrl->grabKeyboardFocus();
}

void CPKPreferencesGeneralContent::paint (juce::Graphics& g)
{
    CPKPrefs::paintSeparator (g, getWidth(), 0.9, 185);
    CPKPrefs::paintSeparator (g, getWidth(), 0.9, 333);
}

//==================================================================================================
int CPKPreferencesGeneralPane::visibleHeightFor (int mainHeight)
{
    if (mainHeight < 0)
        return contentHeight;
    return juce::jlimit (0, contentHeight, mainHeight - 70);
}

CPKPreferencesGeneralPane::CPKPreferencesGeneralPane()
{
    viewport = std::make_unique<juce::Viewport> ("new viewport");
    addAndMakeVisible (*viewport);
    viewport->setScrollBarsShown (true, false);
    content = new CPKPreferencesGeneralContent();
    viewport->setViewedComponent (content, true);
    setSize (615, visibleHeightFor (CPKPrefs::mainWindowHeight()));
}

CPKPreferencesGeneralPane::~CPKPreferencesGeneralPane() { viewport.reset(); }

void CPKPreferencesGeneralPane::resized() { viewport->setBounds (0, 0, 615, visibleHeightFor (CPKPrefs::mainWindowHeight())); }
