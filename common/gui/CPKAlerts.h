#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CAccountValidator;
class CPKLibData;

// The modal dialogs shared by several panes and managers. Texts come from the string table; each
// call blocks its caller (message thread) until the dialog closes.

// Asks before the current program of `type` ("Effect", "EffectEx", "Sieve", "Sieve_200") is saved
// over; `programName` is its display name. True means go on. The "don't ask again" box is stored
// whatever closed the dialog.
bool confirmProgramOverwrite (const juce::String& type, const juce::String& programName);
// The message of that question: the text up to its first '*', the name, a blank, the text after "***"
// (no second blank when that text begins with one).
juce::String buildOverwriteMessage (const juce::String& messageTemplate, const juce::String& programName);
// [message] The question's window, not yet shown, with `dontAsk` as its "don't ask again" box.
std::unique_ptr<juce::AlertWindow> makeOverwriteAlert (const juce::String& programName, juce::ToggleButton& dontAsk);
// [message] Adds the "Don't ask me again." box to a question: white text, 200 x 24, no keyboard focus.
// The box has no component name, so the window prints no caption of its own above it.
// The box is kept clear of the question's icon.
void addDontAskAgainBox (juce::AlertWindow& window, juce::ToggleButton& box);
// [message] A warning question, not yet shown, with OK (Return, result 1), Cancel (Escape, result 2)
// and `dontAsk` as its "don't ask again" box.
std::unique_ptr<juce::AlertWindow> makeDontAskAgainQuestion (const juce::String& title, const juce::String& message,
                                                            juce::ToggleButton& dontAsk);

void showIncompatibleProgramAlert();
// 1 save over and upload, 2 save as new and upload, 0 cancel.
int askSaveBeforeUpload();
// Whether the logged-in user may upload the program as their own. With checkCurrentProgram, an
// edited program in the effect chain counts as the user's own whatever its Author says.
bool confirmProgramOwnership (CPKLibData* item, bool showAlert, bool checkCurrentProgram);
// The same against another account validator (the program's is CPKAccountValidator::instance()).
bool confirmProgramOwnership (CPKLibData* item, bool showAlert, bool checkCurrentProgram, const CAccountValidator* validator);
// The ownership rule alone: with a valid login, an empty Author or the user's own name (exact).
bool isOwnProgram (bool loggedIn, const juce::String& author, const juce::String& userName, bool currentProgramEdited);
void showProgramCreatedByOtherUserAlert (const juce::String& title);

// Start-up: the driver installer offer (true for Install) and the warning box with one OK button.
bool askInstallDriver();
void showStartupWarning (const juce::String& message);
