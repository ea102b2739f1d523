/*
 * Holds the small panes that interrupt the user with a question, plus a one-line text field that
 * feeds a search. The two alert panes run modally from a stack object in showModal(): a button or
 * key calls exitModalState(), which ends the loop, and the pane is destroyed on return. The
 * duplicate-import pane sets up its captions and a fixed layout, while the text field passes its
 * contents to the transport pane that owns the search.
 */
#include "common/panes/shell/CPKAlertPanes.h"

#include "common/app/CPKPreferences.h"
#include "common/app/CPKTextHelpers.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
// Without the resource table the texts are empty, so the panes still open but without those
// captions.
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

void readOnlyTopLeft (juce::Label& l)
{
    l.setJustificationType (juce::Justification::topLeft);
    l.setEditable (false, false, false);
}

// Puts a pane on the desktop in the middle of the main display and runs it until it ends.
int runCentredModal (juce::Component& pane, int styleFlags, bool alwaysOnTop)
{
    // Blocks the caller while messages keep being handled, and returns the value given to
    // exitModalState(). The pane must already have its final size, because centring uses it.
    pane.addToDesktop (styleFlags);
    if (alwaysOnTop)
        pane.setAlwaysOnTop (true);
    pane.centreWithSize (pane.getWidth(), pane.getHeight());
    pane.setVisible (true);
    return pane.runModalLoop();
}
} // namespace

//==================================================================================================
// The link gets its address as it is made: JUCE 7.0.5's HyperlinkButton::setURL assigns through
// MemoryBlock::operator=, which hands memcpy null pointers for the empty post data.
CPKVisualFxSettingAlertPane::CPKVisualFxSettingAlertPane()
    : juce::Component ("PKVisualFxSettingAlertPane"),
      link ({}, juce::URL (text ("URL_PlektraOnline_FAQPage_PopClickNoise")))
{
    // A component name only; the visible caption is set in loadImagesAndTexts().
    link.setName ("Pop/Click Noise FAQ");
    for (auto* c : std::initializer_list<juce::Component*> { &message, &ok, &dontAsk, &title, &link })
        addAndMakeVisible (c);
    for (auto* l : { &message, &title })
    {
        readOnlyTopLeft (*l);
        l->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    ok.setExplicitFocusOrder (1);
    ok.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    ok.addListener (this);
    dontAsk.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    dontAsk.addListener (this);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xFFFFF000));
    // JUCE asks key listeners before a component's own keyPressed(), where a button would take
    // Return as a click on itself. Both registrations are undone in the destructor.
    dontAsk.addKeyListener (&returnMeansOk);
    link.addKeyListener (&returnMeansOk);
    // Has to come before setSize(), since fitToMessage() measures the message's text and font.
    loadImagesAndTexts();
    // Laid out once at a first size, then fitted to what that layout needs below its last child.
    setSize (512, 350);
    // The second size depends on the first layout: contentBottom() reads the positions that
    // resized() has just given the children.
    setSize (512, contentBottom() + 20);
}

CPKVisualFxSettingAlertPane::~CPKVisualFxSettingAlertPane()
{
    dontAsk.removeKeyListener (&returnMeansOk);
    link.removeKeyListener (&returnMeansOk);
}

void CPKVisualFxSettingAlertPane::loadImagesAndTexts()
{
    if (auto* r = CMBXResource::instance())
    {
        background = r->getImage ("PaneBack_Preferences", "png");
        warningIcon = r->getImage ("Icon_Warning", "png");
    }
    // The texts of the Linux keys, not the Windows ones: the setting behind this alert is the
    // desktop's animations switch (org.gnome.desktop.interface enable-animations), so the title,
    // the steps and the link's caption name that switch. The Windows texts lead through a control
    // panel and a "best performance" choice that Linux has not, and their XP and later pair of
    // step lists has no counterpart here.
    title.setText (text ("AlertDialogWindow_VisualFxSetting_Title_Linux"), juce::dontSendNotification);
    // The title's and the message's heights follow the interface language (18 px titles for
    // Japanese, French and German), and the message's height sets the layout below it.
    title.setFont (CPKFontManager::fontFor (46));
    message.setText (replaceLineBreakMarkers (text ("AlertDialogWindow_VisualFxSetting_Message_Linux")), juce::dontSendNotification);
    message.setFont (CPKFontManager::fontFor (47));
    dontAsk.setButtonText (text ("AlertDialogWindow_DeletingItemOnList_DontAskMeAgainButton"));
    ok.setButtonText (text ("Common_Action_OK"));
    // The false keeps the font at its own size instead of scaling it to the link's height.
    link.setFont (CPKFontManager::fontFor (47), false, juce::Justification::centredLeft);
    link.setButtonText (text ("Preferences_Hardware_Response_PopClickNoiseNoteURL_Linux"));
}

void CPKVisualFxSettingAlertPane::resized()
{
    // The x positions and widths set here last. The y positions of the link, check box and OK
    // button, and the message's height, are provisional: fitToMessage() replaces them, so they no
    // longer depend on the pane's height.
    const int w = getWidth(), h = getHeight();
    message.setBounds (16, 60, w - 32, 165);
    ok.setBounds (w - 128, h - 40, 112, 24);
    // At width 512 this gives x = 252 - 244 = 8 and a width of 488.
    dontAsk.setBounds (252 - (w - 24) / 2, h - 70, w - 24, 24);
    title.setBounds (48, 14, w - 64, 32);
    link.setBounds (16, 233, 352, 24);
    fitToMessage();
}

void CPKVisualFxSettingAlertPane::fitToMessage()
{
    // The message's height comes from its font: room for the steps' lines, one more when the text
    // does not fit on one line. The link, the check box and the button are stacked under it.
    const auto font = message.getFont();
    // The count is 1 when the text is narrower than the label, which is 480 pixels in a 512 pixel
    // pane, and otherwise 2.
    const int lines = font.getStringWidthFloat (message.getText()) < (float) message.getWidth() ? 1 : 2;
    // With a 15 pixel font and one line the height is 15 * 12 + 5 = 185, so the message ends at 60
    // + 185 = 245. With two lines it is 200 and everything below moves down by 15.
    message.setSize (message.getWidth(), (int) (font.getHeight() * (float) (lines + 11) + 5.0f));
    const int bottom = message.getBottom();
    link.setTopLeftPosition (link.getX(), bottom);
    // Continuing from a bottom of 245, the 24 pixel link ends at 269 and the check box starts at
    // 284.
    dontAsk.setTopLeftPosition (dontAsk.getX(), bottom + link.getHeight() + 15);
    // The button starts where the check box ends, because both are 24 high: 284 + 24 = 308. It
    // then ends at 332, and the constructor makes the pane 352 high.
    ok.setTopLeftPosition (ok.getX(), bottom + link.getHeight() + 15 + ok.getHeight());
}

int CPKVisualFxSettingAlertPane::contentBottom() const
{
    // Starting from 1 keeps the result positive even if no child is visible.
    int lowest = 1;
    for (auto* c : std::initializer_list<const juce::Component*> { &ok, &dontAsk, &title, &message, &link })
        if (c->isVisible())
            lowest = juce::jmax (lowest, c->getBottom());
    return lowest;
}

void CPKVisualFxSettingAlertPane::paint (juce::Graphics& g)
{
    // The picture is stretched over the whole pane; without it a dark fill keeps the white texts
    // readable.
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xff2b2e33));
    if (warningIcon.isValid())
        g.drawImage (warningIcon, juce::Rectangle<float> (12, 10, 28, 28));
    // At width 512 the line is 486 long and starts at 256 - 243 = 13, between the title and the
    // message at y 60.
    const int w = juce::roundToInt (0.95 * getWidth());
    g.setColour (juce::Colour (0x0E000000));
    g.fillRect (getWidth() / 2 - w / 2, 48, w, 1);
}

bool CPKVisualFxSettingAlertPane::keyPressed (const juce::KeyPress& key)
{
    // Return ends the alert just as the OK button does. Other keys are reported as unused, so they
    // can travel on.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    exitModalState (0);
    return true;
}

void CPKVisualFxSettingAlertPane::buttonClicked (juce::Button* b)
{
    if (b == &ok)
        exitModalState (0);
    else if (b == &dontAsk)
        if (auto* prefs = CPKPreferences::instance())
            prefs->setIntValue ("Confirmation", "Settings", "VisualFxSettingWarning", dontAsk.getToggleState() ? 0 : 1);
}

void CPKVisualFxSettingAlertPane::showModal()
{
    // Without a main window the alert is skipped altogether.
    if (CPKMainWindow::getCurrent() == nullptr)
        return;
    CPKVisualFxSettingAlertPane pane;
    // The result is dropped because OK and Return both end the loop with 0.
    runCentredModal (pane, juce::ComponentPeer::windowIsTemporary, true);
}

//==================================================================================================
CPKListItemDeletionAlertPane::CPKListItemDeletionAlertPane() : juce::Component ("PKListItemDeletionAlertPane")
{
    for (auto* c : std::initializer_list<juce::Component*> { &remove, &cancel, &dontAsk, &title, &message })
        addAndMakeVisible (c);
    // The fonts are fixed here, unlike the other alert, whose fonts come from the font manager;
    // the layout below relies on constant heights.
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    message.setFont (juce::Font (15.0f));
    readOnlyTopLeft (title);
    readOnlyTopLeft (message);
    title.setText (text ("AlertDialogWindow_DeletingItemOnList_Title"), juce::dontSendNotification);
    message.setText (text ("AlertDialogWindow_DeletingItemOnList_Message"), juce::dontSendNotification);
    remove.setButtonText (text ("Common_Action_OK"));
    cancel.setButtonText (text ("Common_Action_Cancel"));
    dontAsk.setButtonText (text ("AlertDialogWindow_DeletingItemOnList_DontAskMeAgainButton"));
    for (auto* b : std::initializer_list<juce::Button*> { &remove, &cancel, &dontAsk })
        b->addListener (this);
    // A click on the box gives it the focus; Return still answers the question.
    dontAsk.addKeyListener (&paneKeysFirst);
    // Lets the pane itself receive Return and Escape when no child has the focus.
    setWantsKeyboardFocus (true);
    setSize (512, 176);
}

// The listener is taken off before the members are destroyed.
CPKListItemDeletionAlertPane::~CPKListItemDeletionAlertPane() { dontAsk.removeKeyListener (&paneKeysFirst); }

// The white is about three quarters opaque, so the pane does not fully cover what is behind it.
void CPKListItemDeletionAlertPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xC0FFFFFF)); }

void CPKListItemDeletionAlertPane::resized()
{
    const int w = getWidth(), h = getHeight();
    // At width 512 the OK button spans 384 to 496 and Cancel 256 to 368, leaving 16 pixels between
    // them and at the right edge.
    remove.setBounds (w - 128, h - 40, 112, 24);
    cancel.setBounds (w - 256, h - 40, 112, 24);
    dontAsk.setBounds (16, 96, w - 32, 24);
    title.setBounds (16, 16, w - 32, 32);
    message.setBounds (16, 56, w - 32, 32);
}

bool CPKListItemDeletionAlertPane::keyPressed (const juce::KeyPress& key)
{
    // The keys give the same results as the buttons: 0 keeps the item and 1 confirms the deletion.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
        exitModalState (0);
    else if (key.getKeyCode() == juce::KeyPress::returnKey)
        exitModalState (1);
    else
        return false;
    return true;
}

void CPKListItemDeletionAlertPane::buttonClicked (juce::Button* b)
{
    // The check box reports here as well but matches neither branch, so ticking it leaves the
    // question open. showModal() reads its state afterwards.
    if (b == &cancel)
        exitModalState (0);
    else if (b == &remove)
        exitModalState (1);
}

int CPKListItemDeletionAlertPane::showModal (bool& dontAskAgain)
{
    CPKListItemDeletionAlertPane pane;
    pane.addToDesktop (0);
    pane.centreWithSize (pane.getWidth(), pane.getHeight());
    pane.setVisible (true);
    // Must follow setVisible(), because a component that is not showing cannot take the focus.
    // Starting on this button makes Return confirm straight away.
    pane.remove.grabKeyboardFocus();
    const int result = pane.runModalLoop();
    // Read while the pane is still alive, and handed back after a cancel too. Nothing is saved
    // here, so the caller decides what the tick means together with the result.
    dontAskAgain = pane.dontAsk.getToggleState();
    return result;
}

//==================================================================================================
CPKImportDuplicateWarningPane::CPKImportDuplicateWarningPane()
{
    addAndMakeVisible (messageLabel);
    messageLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    messageLabel.setEditable (false, false, false);
    messageLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    messageLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    messageLabel.setText ("Following file seems to contain the same data as existing one.", juce::dontSendNotification);
    // The order here is the order in which the buttons are added, not their order on screen:
    // resized() puts the skip button leftmost and this first one on the right.
    const std::pair<juce::TextButton*, const char*> buttons[] = { { &importAsNewButton, "Import this file as new data" },
                                                                  { &skipButton, "Don't import this file" },
                                                                  { &replaceButton, "Replace the existing data" } };
    for (auto& [button, caption] : buttons)
    {
        addAndMakeVisible (*button);
        button->setButtonText (caption);
        button->addListener (this);
    }
    addAndMakeVisible (sameAnswerToggle);
    sameAnswerToggle.setButtonText ("Use the same answer for all files");
    sameAnswerToggle.addListener (this);
    addAndMakeVisible (fileLabel);
    fileLabel.setFont (juce::Font (15.0f));
    fileLabel.setJustificationType (juce::Justification::centredLeft);
    fileLabel.setEditable (false, false, false);
    fileLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    fileLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    fileLabel.setText ("label text", juce::dontSendNotification);
    setSize (544, 160);
}

void CPKImportDuplicateWarningPane::paint (juce::Graphics& g) { g.fillAll (juce::Colours::white); }

void CPKImportDuplicateWarningPane::resized()
{
    const int w = getWidth();
    messageLabel.setBounds (16, 16, w - 32, 24);
    fileLabel.setBounds (16, 48, w - 32, 24);
    // The three buttons have fixed places: 16, 192 and 368 are each 160 wide plus a 16 pixel gap
    // apart. The last ends at 528, which leaves the same margin in the 544 pixel pane, so a
    // different width would need new numbers.
    skipButton.setBounds (16, 88, 160, 24);
    replaceButton.setBounds (192, 88, 160, 24);
    importAsNewButton.setBounds (368, 88, 160, 24);
    sameAnswerToggle.setBounds (16, 120, w - 32, 24);
}

//==================================================================================================
CPKTemporaryTextEditor::CPKTemporaryTextEditor (CPKPlayerTransportPane* transportPane)
    : juce::Component ("PKTemporaryTextEditor"), owner (transportPane)
{
    addAndMakeVisible (entry);
    entry.setMultiLine (false, true);
    entry.setReturnKeyStartsNewLine (false);
    entry.setReadOnly (false);
    entry.setScrollbarsShown (true);
    entry.setCaretVisible (true);
    entry.setPopupMenuEnabled (true);
    entry.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00FFFFFF));
    entry.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x3F1111EE));
    entry.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    // Set before the listener is added, so clearing the field does not reach the owner as a search
    // for nothing.
    entry.setText ({}, true);
    entry.addListener (this);
    // Mouse events on the field go to this component as well; the false leaves out the field's own
    // children.
    entry.addMouseListener (this, false);
    setSize (80, 20);
}

CPKTemporaryTextEditor::~CPKTemporaryTextEditor()
{
    // Undoes both registrations while the field still exists.
    entry.removeListener (this);
    entry.removeMouseListener (this);
}

void CPKTemporaryTextEditor::textEditorTextChanged (juce::TextEditor&)
{
    // Each edit passes the whole text on with false, which marks it as still being typed;
    // commitAndHide() sends true. The owner may be null, and is otherwise used through a bare
    // pointer, so it must outlive this editor.
    if (owner != nullptr)
        owner->setSearchText (entry.getText(), false);
}

void CPKTemporaryTextEditor::commitAndHide()
{
    // Sent even when the text is empty or has not changed since the last edit.
    if (owner != nullptr)
        owner->setSearchText (entry.getText(), true);
    // The editor is hidden, not deleted, and its text stays in the field.
    setVisible (false);
}
