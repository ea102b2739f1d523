/*
 * Builds the shared modal questions and turns the button that closed them into a bool or a small
 * number. Some functions only assemble an alert window, so that a caller can run its modal loop
 * and read the tick box afterwards. The overwrite question is framed by a stored preference: it is
 * read before the window is built and written after it closes. The ownership check gathers login,
 * author and edited state, and leaves the decision to a rule that needs no managers.
 */
#include "common/gui/CPKAlerts.h"

#include "common/app/CPKLocalization.h"
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibData.h"
#include "common/online/CPKAccountValidator.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Processes.h"

namespace
{
// Without the resource object the result is empty, so a dialog still opens, with blank texts.
juce::String text (const char* key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

// Any type other than these two shares the sieve preference in confirmProgramOverwrite().
bool isGuitarProgramType (const juce::String& type) { return type == "Effect" || type == "EffectEx"; }
} // namespace

// With "Program *** will be overwritten." and the name "Lead", the head is "Program " and the tail
// " will be overwritten."; the tail brings its own blank, so none is added. A tail that starts
// with a letter gets one put in front. An empty template leaves just the name and a blank.
juce::String buildOverwriteMessage (const juce::String& messageTemplate, const juce::String& programName)
{
    const int star = messageTemplate.indexOfChar ('*');
    const auto head = star >= 0 ? messageTemplate.substring (0, star) : juce::String();
    const int stars = messageTemplate.indexOf ("***");
    const auto tail = stars >= 0 ? messageTemplate.substring (stars + 3) : juce::String();
    // The English text already has its blank after the name ("*** will be overwritten.").
    const bool blankFollows = tail.isNotEmpty() && juce::CharacterFunctions::isWhitespace (tail[0]);
    return head + programName + (blankFollows ? "" : " ") + tail;
}

namespace
{
// The alert window puts a custom component a tenth of its width in from its left edge, right under
// the title and message: with a short message that is over the icon the look and feel draws at the
// window's top left. Whenever the window lays the box out there, it is moved to where the message's
// text begins, right of the icon.
struct ClearOfTheIcon : juce::ComponentListener
{
    int left = 0, bottom = 0;
    void componentMovedOrResized (juce::Component& box, bool moved, bool) override
    {
        // Moving the box calls this function again. By then its x equals `left`, so the test fails
        // and the recursion ends after one step.
        if (moved && box.getX() < left && box.getY() < bottom)
            box.setTopLeftPosition (left, box.getY());
    }
    // The listener has no other owner: it lives as long as the box. It leaves the box's listener
    // list first, so that the list holds no pointer to a deleted object.
    void componentBeingDeleted (juce::Component& box) override
    {
        box.removeComponentListener (this);
        delete this;
    }
};

// The icon of a question, as the program's look draws it: at (10, 10), the message 10 pixels right of it.
juce::Rectangle<int> iconArea (juce::MessageBoxIconType type)
{
    // An empty rectangle means that there is no icon to keep clear of, and addDontAskAgainBox()
    // then attaches no listener.
    auto* resource = CMBXResource::instance();
    if (resource == nullptr || type == juce::MessageBoxIconType::NoIcon)
        return {};
    // Every type other than the warning is measured by the info picture.
    const auto icon = resource->loadImage (type == juce::MessageBoxIconType::WarningIcon ? "Icon_Warning" : "Icon_Info", "png");
    return icon.isValid() ? juce::Rectangle<int> (10, 10, icon.getWidth(), icon.getHeight()) : juce::Rectangle<int>();
}
} // namespace

void addDontAskAgainBox (juce::AlertWindow& window, juce::ToggleButton& box)
{
    box.setButtonText (text ("AlertDialogWindow_DeletingItemOnList_DontAskMeAgainButton"));
    box.setName ({});
    box.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    box.setSize (200, 24);
    box.setWantsKeyboardFocus (false);
    if (const auto icon = iconArea (window.getAlertType()); ! icon.isEmpty())
    {
        auto* keeper = new ClearOfTheIcon();
        // An icon 48 pixels wide ends at x = 58, so the box would go to x = 68, where the message
        // text starts.
        keeper->left = icon.getRight() + 10;
        keeper->bottom = icon.getBottom();
        // Attached before the box is added, because adding it lays the window out and that first
        // move has to be caught.
        box.addComponentListener (keeper);
    }
    // The window does not own a custom component: the caller keeps the box alive for as long as
    // the window uses it.
    window.addCustomComponent (&box);
}

std::unique_ptr<juce::AlertWindow> makeDontAskAgainQuestion (const juce::String& title, const juce::String& message,
                                                            juce::ToggleButton& dontAsk)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);
    window->addButton (text ("Common_Action_OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (text ("Common_Action_Cancel"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
    addDontAskAgainBox (*window, dontAsk);
    return window;
}

std::unique_ptr<juce::AlertWindow> makeOverwriteAlert (const juce::String& programName, juce::ToggleButton& dontAsk)
{
    return makeDontAskAgainQuestion (text ("AlertDialogWindow_OverwriteSaveConfirmation_Title"),
                                     buildOverwriteMessage (text ("AlertDialogWindow_OverwriteSaveConfirmation_Message"), programName),
                                     dontAsk);
}

bool confirmProgramOverwrite (const juce::String& type, const juce::String& programName)
{
    // Each kind has its own key, so silencing the question for one leaves the other in place.
    const juce::String key = isGuitarProgramType (type) ? "GuitarProgramOverwriteWarning" : "SieveProgramOverwriteWarning";
    auto* prefs = CPKPreferences::instance();
    // The stored value means "still ask" and counts as true when nothing is stored. False answers
    // yes without opening a window.
    if (prefs != nullptr && ! prefs->getBoolValue ("Confirmation", "Settings", key, true))
        return true;

    // Declared before the window, so it is destroyed after it; the window refers to this box.
    juce::ToggleButton dontAsk;
    auto window = makeOverwriteAlert (programName, dontAsk);
    const int result = window->runModalLoop();
    // The tick is stored inverted: a ticked box writes 0, which the next call reads as false.
    if (prefs != nullptr)
        prefs->setIntValue ("Confirmation", "Settings", key, dontAsk.getToggleState() ? 0 : 1);
    // Only Cancel's 2 stops the save; any other result counts as yes.
    return result != 2;
}

void showIncompatibleProgramAlert()
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_IncompatibleProgram_Title"),
                                       text ("AlertDialogWindow_IncompatibleProgram_Message"), text ("Common_Action_OK"));
}

int askSaveBeforeUpload()
{
    juce::AlertWindow window (text ("AlertDialogWindow_SaveGuitarProgramBeforeUploadingOnPlektraNET_Title"),
                              text ("AlertDialogWindow_SaveGuitarProgramBeforeUploadingOnPlektraNET_Message"),
                              juce::MessageBoxIconType::InfoIcon);
    window.addButton (text ("AlertDialogWindow_SaveGuitarProgramBeforeUploadingOnPlektraNET_OverwirteUploadButton"), 1);
    window.addButton (text ("AlertDialogWindow_SaveGuitarProgramBeforeUploadingOnPlektraNET_SaveAsUploadButton"), 2);
    window.addButton (text ("Common_Action_Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const int result = window.runModalLoop();
    // Folds every other way of ending the loop into 0, so callers have three values to handle.
    return (result == 1 || result == 2) ? result : 0;
}

// The order decides: no login refuses everything, then an edited program is accepted before its
// author is looked at. The name comparison is case-sensitive, so author "user1" does not match the
// user "User1".
bool isOwnProgram (bool loggedIn, const juce::String& author, const juce::String& userName, bool currentProgramEdited)
{
    if (! loggedIn)
        return false;
    if (currentProgramEdited)
        return true;
    return author.isEmpty() || author == userName;
}

void showProgramCreatedByOtherUserAlert (const juce::String& title)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title,
                                       text ("AlertDialogWindow_ProgramIsCreatedByOtherUser_Message"), text ("Common_Action_OK"));
}

bool confirmProgramOwnership (CPKLibData* item, bool showAlert, bool checkCurrentProgram)
{
    return confirmProgramOwnership (item, showAlert, checkCurrentProgram, CPKAccountValidator::instance());
}

bool confirmProgramOwnership (CPKLibData* item, bool showAlert, bool checkCurrentProgram, const CAccountValidator* validator)
{
    if (item == nullptr)
        return false;
    // A null validator is treated like a missing login.
    const bool loggedIn = validator != nullptr && validator->isValid();
    auto* xml = item->getXml();
    const auto author = xml != nullptr ? xml->getStringAttribute ("Author") : juce::String();
    // The chain's program with unsaved changes is the user's own work, whoever signed the copy it
    // was loaded from.
    bool currentEdited = false;
    // Without checkCurrentProgram the pointer is null and the edited flag stays false. The chain's
    // program is not compared with `item`; a caller that passes true vouches that the two belong
    // together.
    if (auto* engine = checkCurrentProgram ? CPKEffectManager::instance() : nullptr)
        if (const auto current = engine->holdCurrentGuitarProgram())
            currentEdited = current->isEdited;
    if (isOwnProgram (loggedIn, author, loggedIn ? validator->getUserName() : juce::String(), currentEdited))
        return true;
    // The alert explains a foreign author, so it is left out when the refusal comes from a missing
    // login. The result is false in both cases.
    if (loggedIn && showAlert)
        showProgramCreatedByOtherUserAlert (getLocalizedAttribute (xml, "LocalizedKey", "Name"));
    return false;
}

bool askInstallDriver()
{
    juce::AlertWindow window (text ("AlertDialogWindow_NotInstalledDriver_Title"), {}, juce::MessageBoxIconType::WarningIcon);
    window.addButton (text ("Common_Action_Install"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (text ("Common_Action_Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return window.runModalLoop() == 1;
}

void showStartupWarning (const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Plektra", message, text ("Common_Action_OK"));
}
