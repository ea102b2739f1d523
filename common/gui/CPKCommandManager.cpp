/*
 * Turns command numbers into actions for the menu bar and the keyboard. The menu document loaded
 * at construction is the shared state: its items carry the ID, the text keys and the Flags bits,
 * and popups, command descriptions and enabled states are read from it, combined with what the
 * player, engine and GUI managers report at that moment. Posted commands go through the message
 * queue to the JUCE command manager, and performCommand() sends each number to a manager, a hook
 * or a method here. The file commands share one course: choose a file, settle the target library
 * when loading, do the work and remember the folder.
 */
#include "common/gui/CPKCommandManager.h"

#include "common/app/CPKPreferences.h"
#include "common/app/CPKSoftwareUpdate.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/gui/CPKMenuShortcut.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKXml.h"
#include "common/widgets/CPKOSTextEditor.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

namespace
{
// The fallback parent for new playlists and folders when the current place cannot take them.
constexpr const char* myLibraryId = "52edcdf1cc59400ec4f036611a505d63";
constexpr const char* itunesLibraryId = "8af74c816552a7feae9f1fd02ea9bdea";
// These have the same values as JUCE's isDisabled and isTicked, which lets getCommandInfo() copy
// the Flags attribute whole into the command's flags.
constexpr int disabledBit = 1;
constexpr int tickedBit = 2;

// Searches depth first, a parent before its children, and the first match wins. An element without
// an ID reads as -1 and so matches no real command. The result still belongs to the document.
juce::XmlElement* findItem (juce::XmlElement* e, int id)
{
    if (e == nullptr)
        return nullptr;
    if (e->getIntAttribute ("ID", -1) == id)
        return e;
    for (auto* child : e->getChildIterator())
        if (auto* found = findItem (child, id))
            return found;
    return nullptr;
}

// These are asked anew for each use and may return null, so each caller has to test the result.
CPKAudioPlayerManager* player() { return CPKAudioPlayerManager::instance(); }
CPKLibraryManager* library() { return CPKLibraryManager::instance(); }
CPKEffectManager* engine() { return CPKEffectManager::instance(); }
CPKGuiManager* gui() { return CPKGuiManager::instance(); }

// Writes the document over `file` through a temporary file beside it, so a failed write leaves the
// old content in place.
bool writeDocument (const juce::XmlElement& root, const juce::File& file)
{
    juce::TemporaryFile temp (file);
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    // On this return the TemporaryFile destructor removes whatever was partly written.
    if (! root.writeTo (temp.getFile(), format))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

// Runs `work` on the message thread once no modal box is up; at once when none is. A floating
// window asked for from a modal dialog (Ctrl+M in Item Information) came up behind the dialog, where
// every click into it brought the dialog back over it; the dialog parks the floating windows while
// it is up, and the one asked for comes with them when it closes.
void onceNoModalBox (std::function<void()> work)
{
    // Polls every 50 milliseconds. It is created with new and owned by nobody, so it has to delete
    // itself.
    struct Waiter : private juce::Timer
    {
        explicit Waiter (std::function<void()> w) : work (std::move (w)) { startTimer (50); }
        void timerCallback() override
        {
            if (juce::Component::getNumCurrentlyModalComponents() != 0)
                return;
            stopTimer();
            // The work is moved to the stack and the waiter deleted before it runs, so work that
            // opens a modal loop of its own leaves no waiter behind it. After the deletion only
            // the local `w` may be touched.
            const auto w = std::move (work);
            delete this;
            w();
        }
        std::function<void()> work;
    };
    if (juce::Component::getNumCurrentlyModalComponents() == 0)
        work();
    else
        new Waiter (std::move (work)); // deletes itself once it has run the work
}

struct ManualEntry
{
    int id;
    const char* fileKey;
    const char* titleKey;
    const char* messageKey;
};
// Keep the entries in order of id and without gaps: performCommand() finds them by position, so
// 502 reads index 502 - 500 = 2 and the id field is not compared.
constexpr ManualEntry manuals[] = {
    { 500, "PDFManual_FileName_OwnersManual", "AlertDialogWindowTitle_CannotOpenOM", "AlertDialogWindowMessage_CannotOpenOM" },
    { 501, "PDFManual_FileName_EffectGuide", "AlertDialogWindowTitle_CannotOpenEG", "AlertDialogWindowMessage_CannotOpenEG" },
    { 502, "PDFManual_FileName_InstallSetupGuide", "AlertDialogWindowTitle_CannotOpenISG", "AlertDialogWindowMessage_CannotOpenISG" },
    { 503, "PDFManual_FileName_Shortcut", "AlertDialogWindowTitle_CannotOpenShortcut", "AlertDialogWindowMessage_CannotOpenShortcut" },
};
} // namespace

CPKCommandManager::Hooks& CPKCommandManager::hooks()
{
    // Created on the first call and shared by the whole program, so hooks can be set before a
    // command manager exists.
    static Hooks h;
    return h;
}

CPKCommandManager::CPKCommandManager()
{
    if (auto* resources = CMBXResource::instance())
        menu = resources->loadXml ("MenuBar", "xml");
    // The program always ships its menu; an empty one keeps every operation harmless.
    if (menu == nullptr)
        menu = std::make_unique<juce::XmlElement> ("Root");
    setApplicationCommandManagerToWatch (&commandManager);
    // These start switched off by their flag; 204 and 205 come back through
    // enableSongNavigation().
    for (int id : { 111, 304, 204, 205 })
        setCommandEnabled (id, false);
    // The flags were changed in the document, which JUCE cannot see. This tells it to ask for the
    // command states again.
    commandManager.commandStatusChanged();
    // An in-place editor lives in a window of its own, which has no menu keys and no shortcuts: a
    // key it does not use goes where it would go from the label, so Ctrl+Q or Ctrl+, typed in the
    // search field work as they do everywhere else in the window.
    CPKOSTextEditor::unusedKeyRoute = [this] (const juce::KeyPress& key, juce::Component& label) {
        // The key is offered in three stages: to the label and its parents going up, then to the
        // registered key mappings, then to the shortcuts. The first that uses it ends the search.
        for (auto* c = &label; c != nullptr; c = c->getParentComponent())
        {
            // A key handler may delete the very component it belongs to. The key then counts as
            // used, because going on would read the parent of a deleted object.
            const juce::WeakReference<juce::Component> alive (c);
            if (c->keyPressed (key) || alive == nullptr)
                return true;
        }
        if (auto* mappings = commandManager.getKeyMappings(); mappings != nullptr && mappings->keyPressed (key, &label))
            return true;
        return passKeyToShortcuts (key, nullptr);
    };
}

CPKCommandManager::~CPKCommandManager()
{
    // The route captures this object, so it is taken away first; a key arriving later would
    // otherwise call into a destroyed manager.
    CPKOSTextEditor::unusedKeyRoute = nullptr;
    // Detaches the menu bar model from the command manager before the members go.
    setApplicationCommandManagerToWatch (nullptr);
    menu.reset();
}

juce::String CPKCommandManager::text (const juce::String& key) const
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

// An item whose key has no translation shows its Name attribute, so a gap in the string table does
// not leave it without a caption.
juce::String CPKCommandManager::localizedAttribute (const juce::XmlElement& e, const juce::String& keyAttribute) const
{
    const auto translated = text (e.getStringAttribute (keyAttribute));
    return translated.isNotEmpty() ? translated : e.getStringAttribute ("Name");
}

// An unknown ID gives 0, which reads as enabled and not ticked.
int CPKCommandManager::getFlags (int commandId)
{
    auto* e = findItem (menu.get(), commandId);
    return e != nullptr ? e->getIntAttribute ("Flags", 0) : 0;
}

// Only the disabled bit changes: flags of 3 become 2 when enabled, and 3 again when disabled, so
// the tick survives. An unknown ID is ignored. The command manager is not told here, only the
// document changes.
void CPKCommandManager::setCommandEnabled (int commandId, bool enabled)
{
    if (auto* e = findItem (menu.get(), commandId))
    {
        const int flags = e->getIntAttribute ("Flags", 0);
        e->setAttribute ("Flags", enabled ? (flags & ~disabledBit) : (flags | disabledBit));
    }
}

void CPKCommandManager::enableSongNavigation()
{
    // Acts only while both commands are off, so calling it before every song start costs nothing
    // more.
    if (! isCommandEnabled (205) && ! isCommandEnabled (204))
    {
        setCommandEnabled (205, true);
        setCommandEnabled (204, true);
    }
}

// Returns the name of the attribute that holds the string key, not the text, so that a caption can
// follow the state. For 200, play state 2 with record state 0 gives "LocalizedKeySub2"; a
// combination that is not listed falls through to the default key.
juce::String CPKCommandManager::getTextKeyAttribute (int id)
{
    auto* p = player();
    auto* g = gui();
    if (id == 200 && p != nullptr)
    {
        const bool playing = p->getPlayState() == 2;
        const int r = p->getRecordState();
        if (playing && r == 2)
            return "LocalizedKeySub4";
        if (playing && r == 0)
            return "LocalizedKeySub2";
        if (! playing && r == 1)
            return "LocalizedKeySub3";
        if (! playing && r == 2)
            return "LocalizedKeySub4";
    }
    if (id == 201 && p != nullptr)
    {
        if (p->getRecordState() == 1)
            return "LocalizedKeySub1";
        if (p->getPlayState() == 2)
            return "LocalizedKeySub2";
    }
    if (g != nullptr)
    {
        // Command 303 is tested the other way round: its alternative caption belongs to the zoom
        // being off.
        if ((id == 300 && g->isSieveEditPanelShown()) || (id == 301 && g->isMarkerListShown())
            || (id == 302 && g->isPedalSettingsShown()) || (id == 303 && ! g->isPlayerZoomEnabled()))
            return "LocalizedKeySub1";
    }
    return "LocalizedKeyDefault";
}

bool CPKCommandManager::isCommandEnabled (int id)
{
    // The master switch comes before every rule. Command 105 turns it off for the CD import, which
    // disables all commands at once.
    if (! commandsEnabled)
        return false;
    const bool flagsRule = (getFlags (id) & disabledBit) == 0;
    auto* p = player();
    auto* e = engine();
    switch (id)
    {
        // With an engine present its answer alone decides for 107 to 110, and the Flags bit counts
        // only without one.
        case 107:
        case 108:
            return e != nullptr ? ! e->isCurrentGuitarProgramOnline() : flagsRule;
        case 109:
        case 110:
            return e != nullptr ? ! e->isCurrentSieveProgramOnline() : flagsRule;
        case 200:
        {
            if (p == nullptr)
                return flagsRule;
            // Anything loaded, playing or recording keeps the command on. Otherwise the selected
            // library must hold music that could be started.
            if (p->getRecordState() != 0 || p->getPlayState() != 0 || ! p->hasNoSong())
                return true;
            auto* lib = library();
            return lib == nullptr || lib->libraryContainsType ("Music", lib->getSelectedLibrary (false));
        }
        case 201:
            return p == nullptr || p->getRecordState() != 2;
        case 202:
            return flagsRule && (p == nullptr || (p->getPlayState() != 2 && p->getRecordState() == 0));
        case 204:
        case 205:
            return flagsRule && (p == nullptr || p->getRecordState() != 2);
        case 206:
        case 207:
        case 208:
        case 209:
            // The flag can only forbid here. Past it, an enabled loop is enough by itself; without
            // the loop there has to be at least one marker.
            if (! flagsRule)
                return false;
            if (p == nullptr || p->isLoopEnabled())
                return true;
            return p->getNumMarkers (true) > 0;
        case 305:
            return e != nullptr ? e->getGuitarProgramList() != nullptr : flagsRule;
        case 306:
            return e != nullptr ? e->getSieveProgramList() != nullptr : flagsRule;
        default:
            return flagsRule;
    }
}

bool CPKCommandManager::isCommandTicked (int id)
{
    auto* p = player();
    if (p != nullptr)
    {
        // Commands 210 to 212 stand for repeat modes 0 to 2, so 211 is ticked in mode 1.
        // performCommand() uses the same subtraction, and the two have to stay in step.
        if (id >= 210 && id <= 212)
            return p->getRepeatMode() == id - 210;
        if (id == 213)
            return p->isLoopEnabled();
        if (id == 214)
            return p->isAutoChangeOn();
    }
    // Reached by the commands above only when there is no player; the others always take their
    // tick from the document.
    return (getFlags (id) & tickedBit) != 0;
}

void CPKCommandManager::getCommandInfo (juce::XmlElement* element, int commandId, juce::ApplicationCommandInfo& info)
{
    auto* e = findItem (element, commandId);
    if (e == nullptr)
        return;
    const auto name = localizedAttribute (*e, getTextKeyAttribute (commandId));
    // For an unknown or nameless command `info` is left untouched.
    if (name.isEmpty())
        return;
    const int flags = e->getIntAttribute ("Flags", 0);
    if (const auto key = CPKMenuShortcut::keyPressOf (*e); key.isValid())
        info.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
    info.shortName = name;
    info.description = name;
    info.categoryName = "Category";
    // This assignment replaces all flags, so it has to come before setTicked() and setActive(),
    // which then correct the two bits from the live state. In the other order the document's
    // stored bits would win.
    info.flags = flags;
    info.setTicked (isCommandTicked (commandId));
    info.setActive (isCommandEnabled (commandId));
}

void CPKCommandManager::collectCommandIds (juce::XmlElement* element, juce::Array<int>& ids)
{
    if (element == nullptr)
        return;
    for (auto* child : element->getChildIterator())
    {
        // A missing ID reads as -1 and is left out, as is 0.
        const int id = child->getIntAttribute ("ID", -1);
        if (id >= 1 && ! child->getBoolAttribute ("DontShowOnWindows"))
            ids.add (id);
        // The children are visited whatever the parent's own attributes say, so a hidden parent
        // does not hide their numbers.
        collectCommandIds (child, ids);
    }
}

juce::StringArray CPKCommandManager::getMenuBarNames()
{
    juce::StringArray names;
    const int n = menu->getNumChildElements();
    // The last menu holds the hidden commands: registered, never shown.
    for (int i = 0; i < n - 1; ++i)
        names.add (localizedAttribute (*menu->getChildElement (i), "LocalizedKey"));
    return names;
}

juce::PopupMenu CPKCommandManager::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu popup;
    // The index counts the root's children, as getMenuBarNames() does, so both must keep the same
    // order. An index without a menu gives an empty popup.
    if (auto* top = menu->getChildElement (index); top != nullptr && top->getNumChildElements() > 0)
        addMenuItems (popup, *top);
    CPKMenuShortcut::nameKeys (popup, commandManager);
    return popup;
}

// An element with children becomes a submenu whatever else it carries, and this function calls
// itself for it. Caption, tick and key of a plain item come from the command manager, and JUCE
// adds nothing for an ID that is not registered there.
void CPKCommandManager::addMenuItems (juce::PopupMenu& popup, const juce::XmlElement& parent)
{
    for (auto* child : parent.getChildIterator())
    {
        if (child->getNumChildElements() > 0)
        {
            juce::PopupMenu sub;
            addMenuItems (sub, *child);
            popup.addSubMenu (localizedAttribute (*child, "LocalizedKey"), sub, true);
        }
        else if (child->getBoolAttribute ("Separator"))
        {
            if (! child->getBoolAttribute ("DontShowOnWindows"))
                popup.addSeparator();
        }
        else
            popup.addCommandItem (&commandManager, child->getIntAttribute ("ID", 0));
    }
}

// The command runs later, from the message queue, and the queue takes over the message object. The
// pointer marks the message as this manager's own.
void CPKCommandManager::postCommandMessage (int commandId) { postMessage (new CPKPostedMessage (commandId, 0, 0, this)); }

void CPKCommandManager::handleMessage (const juce::Message& message)
{
    auto* m = dynamic_cast<const CPKPostedMessage*> (&message);
    // Messages of another type or with another sender's pointer are dropped.
    if (m == nullptr || m->pointer != this)
        return;
    // The second argument asks for asynchronous invocation, so the command runs in a later message
    // and not inside this handler.
    commandManager.invokeDirectly (m->id, true);
}

void CPKCommandManager::closeCdImportWindow()
{
    // Resetting an empty pointer does nothing, so this may be called with no window open.
    cdImportPane.reset();
    cdImportWindow.reset();
}

//==================================================================================================
// Dispatch

bool CPKCommandManager::performCommand (int id, bool isKeyDown)
{
    // The result tells whether the number is known, not whether the action succeeded. Only the
    // default branch can return false.
    auto& h = hooks();
    auto* p = player();
    auto* g = gui();
    // Calling an empty std::function throws, so an unset hook is passed over.
    auto call = [] (const std::function<void()>& f) {
        if (f)
            f();
    };
    // A command whose manager is missing is known all the same and does nothing.
    auto onPlayer = [p] (auto&& action) {
        if (p != nullptr)
            action (*p);
        return true;
    };
    auto onGui = [g] (auto&& action) {
        if (g != nullptr)
            action (*g);
        return true;
    };
    switch (id)
    {
        case 100: newPlaylist(); return true;
        case 101:
        case 111:
            if (h.listViewCommand)
                h.listViewCommand (id);
            return true;
        case 102: newFolder(); return true;
        case 103: addToLibrary(); return true;
        case 104: importItunesLibrary(); return true;
        case 105:
            // Switched off before the hook runs, so the menu is already disabled when the import
            // opens. With a hook set they are still off when this case returns, unless the hook
            // itself changed that.
            commandsEnabled = false;
            if (h.importCd)
                h.importCd();
            else
                commandsEnabled = true; // nothing opened that would switch them on again
            return true;
        case 106: importSundialPrograms(); return true;
        case 107: loadGuitarProgramFile(); return true;
        case 108: saveGuitarProgramFile(); return true;
        case 109: loadSieveProgramFile(); return true;
        case 110: saveSieveProgramFile(); return true;
        case 112:
            // The fallback is a request that the application object can handle in its own way, not
            // a forced exit.
            if (h.quit)
                h.quit();
            else if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            return true;
        case 200: play(); return true;
        case 201:
            return onPlayer ([] (CPKAudioPlayerManager& pl) {
                if (pl.getPlayState() == 1)
                    pl.stop();
                pl.toggleRecording();
            });
        case 202: return onPlayer ([] (CPKAudioPlayerManager& pl) { pl.unloadSong(); pl.prepareRecording (true); });
        case 203: return onPlayer ([] (CPKAudioPlayerManager& pl) { pl.stop(); pl.setPosition (0.0); });
        case 204: return onPlayer ([] (CPKAudioPlayerManager& pl) { pl.playNextSong(); });
        case 205: return onPlayer ([] (CPKAudioPlayerManager& pl) { pl.playPreviousOrRewind(); });
        case 206: goToNextMarker(); return true;
        // This is the only command for which isKeyDown makes a difference.
        case 207: goToPreviousMarker (isKeyDown); return true;
        case 208: callListeners ([this] (CPKCommandManagerListener& l) { l.selectNextMarker (this); }); return true;
        case 209: callListeners ([this] (CPKCommandManagerListener& l) { l.selectPreviousMarker (this); }); return true;
        case 210:
        case 211:
        case 212: return onPlayer ([id] (CPKAudioPlayerManager& pl) { pl.setRepeatMode (id - 210); });
        case 213: return onPlayer ([] (CPKAudioPlayerManager& pl) { pl.toggleLoop(); pl.setRepeatMode (2); });
        case 214: return onPlayer ([] (CPKAudioPlayerManager& pl) { pl.setMarkerPlayback (! pl.isAutoChangeOn()); });
        case 300:
        case 301:
        case 302:
            // The manager is fetched again inside the work, because it may run after a wait, when
            // the pointer taken at the top could be out of date.
            onceNoModalBox ([id] {
                if (auto* gm = gui())
                    id == 300 ? gm->toggleSieveEditPanelShown() : id == 301 ? gm->toggleMarkerListShown() : gm->togglePedalSettingsShown();
            });
            return true;
        case 303: return onGui ([] (CPKGuiManager& gm) { gm.setPlayerZoomEnabled (! gm.isPlayerZoomEnabled(), true); });
        case 304: showCurrentSong(); return true;
        case 305: showCurrentProgram (false); return true;
        case 306: showCurrentProgram (true); return true;
        case 400: openUrlText ("URL_PlektraOnlineSite"); return true;
        case 401: openUrlText ("URL_TabwrightSite"); return true;
        case 402:
            if (h.isPreferencesWindowOpen && h.isPreferencesWindowOpen())
                call (h.closePreferencesWindow);
            else
                call (h.showPreferencesWindow);
            return true;
        case 500:
        case 501:
        case 502:
        case 503:
        {
            const auto& m = manuals[id - 500];
            openPdfManual (text (m.fileKey), text (m.titleKey), text (m.messageKey));
            return true;
        }
        case 504: openUrlText ("URL_PlektraOnline_FAQPage"); return true;
        case 505: openUrlText ("URL_PlektraOnline_ForumPage"); return true;
        case 506:
            if (h.softwareUpdate)
                h.softwareUpdate();
            else
                launchSoftwareUpdate (true);
            return true;
        case 507: openUrlText ("URL_PlektraOnline_UserRegistrationPage"); return true;
        case 508: call (h.showLoginWindow); return true;
        case 509: openUrlText ("URL_PlektraOnline_MyPage"); return true;
        case 510: openUrlText ("URL_ALDORSITE"); return true;
        case 511: openUrlText ("URL_IMSTASITE"); return true;
        case 9000: call (h.showAudioSettings); return true;
        case 9091:
        {
            // Without the hook both stay -1, a pair that overwriteEasyEditPreset() looks up like
            // any other.
            int instPart = -1, pan = -1;
            if (h.currentEasyEditPreset)
                h.currentEasyEditPreset (instPart, pan);
            overwriteEasyEditPreset (instPart, pan);
            return true;
        }
        case 9092: call (h.command9092); return true;
        default:
            // The number packs part and pan: 9001 gives 0 and 0, 9037 gives 36 / 10 = 3 and 36 %
            // 10 = 6, and 9090 gives 8 and 9. Number 9091 has its own case above.
            if (id >= 9001 && id <= 9090)
            {
                overwriteEasyEditPreset ((id - 9001) / 10, (id - 9001) % 10);
                return true;
            }
            return false;
    }
}

// One button for several situations, tried in a fixed order: end a recording, pause, start what is
// armed, load the focused item, go on with the current list, and last take the first song of the
// displayed library. The first that fits ends the call.
void CPKCommandManager::play()
{
    auto* p = player();
    if (p == nullptr)
        return;
    const int s = p->getTransportDisplayState();
    if (s == 3)
    {
        p->stopRecording();
        p->stop();
        return;
    }
    if (s == 2)
    {
        p->pause();
        return;
    }
    // Any display state other than 0, 2 and 3 ignores the press.
    if (s != 0)
        return;
    // Read before startRecording() is called, so that the branches below judge the state found at
    // the press, whatever that call changes.
    const bool songLoaded = ! p->hasNoSong();
    const bool noSongRecording = p->isRecordingWithoutSong();
    const int r = p->getRecordState();
    const int ps = p->getPlayState();
    // There is no return here: starting to record and starting playback can both belong to the
    // same press.
    if (r == 1)
        p->startRecording();
    if (ps == 3)
    {
        p->startRecordingAndPlay();
        return;
    }
    if (noSongRecording)
        return;
    auto* lib = library();
    // The focused item counts only while no song is loaded. If it cannot be found the call ends,
    // and no other song is started in its place.
    if (! songLoaded && lib != nullptr && ! lib->getFocusedItemId().isNull())
    {
        auto* item = lib->findItem (lib->getFocusedItemId(), {}, nullptr, true);
        if (item == nullptr)
            return;
        enableSongNavigation();
        // A row picked with a single click plays from the list it shows in, as a double click
        // does: the display and the next start's autoload need the list.
        if (auto* shown = lib->getDisplayedLibrary(); shown != nullptr && lib->findItem (lib->getFocusedItemId(), {}, shown, false) != nullptr)
            p->setSourceList (shown, false);
        p->loadSong (item, true);
        return;
    }
    if (p->getSourceList() != nullptr)
    {
        enableSongNavigation();
        p->startRecordingAndPlay();
        return;
    }
    // The last resort would load a song, which is not wanted when this press has just started a
    // recording.
    if (r == 1 || lib == nullptr)
        return;
    auto* shown = lib->getDisplayedLibrary();
    if (shown == nullptr || ! lib->libraryContainsType ("Music", shown))
        return;
    auto* item = lib->getFirstItemOfType ("Music", shown);
    if (item == nullptr)
        return;
    // Navigation and source list are set before the load, which also starts the song, so that next
    // and previous have a list to work on.
    enableSongNavigation();
    p->setSourceList (shown, false);
    p->loadSong (item, true);
}

void CPKCommandManager::newPlaylist()
{
    auto* lib = library();
    if (lib == nullptr)
        return;
    auto folder = lib->getTargetFolderId();
    // A place that cannot be edited is replaced by the fixed fallback folder.
    if (! lib->isLibraryEditable (folder))
        folder = juce::Uuid (myLibraryId);
    const auto id = lib->addLibrary ({}, "Local", folder, juce::Uuid::null());
    // A null ID means that no list was created; the selection then stays where it was.
    if (! id.isNull())
        lib->selectLibraryById (id, false);
}

void CPKCommandManager::newFolder()
{
    auto* lib = library();
    if (lib == nullptr)
        return;
    auto* folder = lib->getMyLibraryFolder();
    // A folder without a document counts as editable; only a missing folder or a set CantEdit
    // leads to the fallback.
    if (folder == nullptr || (folder->getXml() != nullptr && folder->getXml()->getBoolAttribute ("CantEdit")))
        folder = lib->findFolder (juce::Uuid (myLibraryId), nullptr, true);
    if (folder == nullptr)
        return;
    if (auto* created = lib->createFolder ({}, folder->id))
        lib->setSelectedLibrary (created, false);
}

namespace
{
// The marker after `index`, stepping over the loop end, and over the loop start while the loop is off.
std::optional<CPKSeqPlayer::Marker> stepOverLoopMarker (CPKAudioPlayerManager& p, int candidate, int further)
{
    // `further` sets the direction: callers pass i + 2 going forward and i - 2 going back. From
    // marker 2, with the loop end at 3, the result is marker 4. An empty result means there is no
    // marker to go to, and the callers then leave the position alone.
    auto m = p.getMarkerAt (candidate);
    if (! m)
        return m;
    if ((m->flags & 2) != 0 || ((m->flags & 1) != 0 && ! p.isLoopEnabled()))
        return p.getMarkerAt (further);
    return m;
}

void moveToMarker (CPKAudioPlayerManager& p, const CPKSeqPlayer::Marker& m)
{
    // A Marker carries its ID but is selected by index, so the index is looked up again before the
    // position moves to the marker's time.
    p.selectMarker (p.indexOfMarker (m.id), false);
    p.setPosition (m.time);
}
} // namespace

void CPKCommandManager::goToNextMarker()
{
    auto* p = player();
    if (p == nullptr)
        return;
    const int i = p->getCurrentMarkerIndex();
    if (auto m = stepOverLoopMarker (*p, i + 1, i + 2))
        moveToMarker (*p, *m);
}

void CPKCommandManager::goToPreviousMarker (bool isKeyDown)
{
    auto* p = player();
    if (p == nullptr)
        return;
    const int i = p->getCurrentMarkerIndex();
    auto current = p->getMarkerAt (i);
    if (! current)
        return;
    // A key press goes back to the section's start unless it was pressed right at it.
    const double threshold = isKeyDown ? 0.5 : 5.0;
    // With the section's start at 30 and the position at 33, the distance is 3. A key press
    // exceeds its 0.5 and returns to 30; otherwise 3 is within 5.0 and the step goes to the marker
    // before.
    if (std::abs (p->getPosition() - current->time) > threshold)
    {
        moveToMarker (*p, *current);
        return;
    }
    if (auto m = stepOverLoopMarker (*p, i - 1, i - 2))
        moveToMarker (*p, *m);
}

void CPKCommandManager::showCurrentSong()
{
    auto* p = player();
    auto* lib = library();
    if (p == nullptr || lib == nullptr)
        return;
    const auto song = p->getCurrentSongId();
    // Without a current song or a source list there is nothing to show, and the selection stays as
    // it is.
    if (song.isNull())
        return;
    auto* list = p->getSourceList();
    if (list == nullptr)
        return;
    lib->selectLibraryById (list->getEffectiveOriginalId(), false);
    lib->requestItemSelection (song);
}

void CPKCommandManager::showCurrentProgram (bool sieve)
{
    auto* e = engine();
    auto* lib = library();
    if (e == nullptr || lib == nullptr)
        return;
    CPKLibData* program = sieve ? (CPKLibData*) e->getCurrentSieveProgram() : (CPKLibData*) e->getCurrentGuitarProgram();
    // A missing program becomes a null ID, so one test below covers both a missing program and one
    // without an ID.
    const auto id = program != nullptr ? program->id : juce::Uuid::null();
    auto* list = sieve ? e->getSieveProgramList() : e->getGuitarProgramList();
    if (id.isNull() || list == nullptr)
        return;
    lib->selectLibraryById (list->getEffectiveOriginalId(), false);
    lib->requestItemSelection (id);
}

void CPKCommandManager::openUrlText (const juce::String& key)
{
    const auto url = text (key);
    // A missing address ends the command without a message.
    if (url.isEmpty())
        return;
    // Without a browser the desktop's opener starts and ends without showing anything: say so, with
    // the address, so that the user can take it elsewhere.
    const auto tell = CPKDialogService::cannotOpenTeller ("AlertDialogWindowTitle_CannotOpenWebPage",
                                                          "AlertDialogWindowMessage_CannotOpenWebPage", url);
    // The same notice serves two moments: it is handed to openUrl() for a failure found later, and
    // called here when the start fails at once.
    if (! CPKDialogService::get().openUrl (url, tell))
        tell();
}

void CPKCommandManager::openPdfManual (const juce::String& fileName, const juce::String& title, const juce::String& message)
{
    // In the viewer text "***" stands for the manual's full path and "##" for a line break.
    const auto path = findManual (fileName);
    // The alert names a viewer to install and the file, so that the guide can still be read.
    const auto noViewer = message + "\n\n"
                          + text ("AlertDialogWindowMessage_InstallPdfViewer").replace ("***", path.getFullPathName()).replace ("##", "\n");
    const auto ok = text ("Common_Action_OK");
    // Everything is captured by value, so the notice still works if the dialog service calls it
    // after this function has returned.
    auto tell = [title, noViewer, ok] {
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, title, noViewer, ok);
    };
    auto& dialogs = CPKDialogService::get();
    switch (dialogs.openDocument (path, "application/pdf", tell))
    {
        case CPKDialogService::OpenResult::opened: break;
        case CPKDialogService::OpenResult::noApplication: tell(); break;
        case CPKDialogService::OpenResult::failed:
            // A missing manual is as much a failure to the user as a missing reader.
            dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, title, path.getFullPathName(), ok);
            break;
    }
}

juce::String CPKCommandManager::easyEditPresetFileName (int sieveMode)
{
    // The file is the one the easy-edit view reads for this mode (mode 0 reduces, any other value
    // extracts), so that a preset stored here is the one the view applies and recognises.
    return sieveMode == 0 ? "SieveEasyEditPresets_Reduce.xml" : "SieveEasyEditPresets_Extract.xml";
}

// Replaces the first preset in the mode's file that has this part and pan with the sieve program
// captured from the engine. The file is chosen by the current mode, so the same part and pan lead
// to different files for mode 0 and the other modes.
void CPKCommandManager::overwriteEasyEditPreset (int instPart, int pan)
{
    auto* e = engine();
    if (e == nullptr)
        return;
    const int mode = (int) e->getParameterValue (4, 0, -1);
    const juce::File file (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra") + "/"
                           + easyEditPresetFileName (mode));
    // A preset file the checked reader refuses is left as it is: rewriting what was read of it
    // would lose the rest.
    auto root = CPKXml::parseFile (file);
    if (root == nullptr)
        return;
    for (auto* child : root->getChildIterator())
    {
        // Missing attributes read as 0, so a preset without them is taken for part 0 and pan 0.
        if (child->getIntAttribute ("InstPart", 0) != instPart || child->getIntAttribute ("Pan", 0) != pan)
            continue;
        auto* captured = e->captureSieveProgram (true);
        if (captured == nullptr || captured->getXml() == nullptr)
        {
            // The captured program is reference counted, and each way out of this block has to
            // give it back.
            if (captured != nullptr)
                captured->release();
            return;
        }
        // A deep copy, made before the release, because the document belongs to the captured
        // program.
        auto replacement = std::make_unique<juce::XmlElement> (*captured->getXml());
        captured->release();
        // Part and pan are written into the copy, so that the next search finds it in the same
        // slot.
        replacement->setAttribute ("InstPart", instPart);
        replacement->setAttribute ("Pan", juce::String (pan));
        // Replacing deletes the old child and hands the new one to the root. The loop must end
        // right after it, since the iterator still stands on the deleted element.
        root->replaceChildElement (child, replacement.release());
        break;
    }
    // Written back also when no preset had this part and pan: the file then holds what it held, as
    // a laid-out document.
    writeDocument (*root, file);
}

//==================================================================================================
// Files

juce::File CPKCommandManager::chooseFile (const char* folderKey, const juce::String& patterns, bool save, const char* menuKey)
{
    // The chooser is titled by the command that opened it, as its menu names it.
    const auto title = text (menuKey).trim().trimCharactersAtEnd (".");
    auto* prefs = CPKPreferences::instance();
    const auto stored = prefs != nullptr ? prefs->getStringValue ("Path", "Settings", folderKey, {}) : juce::String();
    // The first use, with no folder stored, starts in the user's home directory. An empty File as
    // the result means cancelled, and each caller tests for it.
    const auto start = stored.isNotEmpty() ? juce::File (stored) : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto& dialogs = CPKDialogService::get();
    return save ? dialogs.chooseFileToSave (start, patterns, title) : dialogs.chooseFileToOpen (start, patterns, title);
}

void CPKCommandManager::storeFolder (const char* folderKey, const juce::File& folder)
{
    if (auto* prefs = CPKPreferences::instance())
        prefs->setStringValue ("Path", "Settings", folderKey, folder.getFullPathName());
}

// Keeps the selected library when it suits the type: no master library or the same one, not a
// folder and not online. For "Music", a selected list whose master is "Effect" fails, so the
// master library for "Music" is selected instead. That one is returned only with
// keepMasterAsTarget; otherwise the result is null although the selection has changed.
CPKLibData* CPKCommandManager::applyTargetLibraryRule (const juce::String& type, bool keepMasterAsTarget)
{
    auto* lib = library();
    if (lib == nullptr)
        return nullptr;
    auto* selected = lib->getSelectedLibrary (false);
    if (selected != nullptr)
    {
        auto* e = selected->getXml();
        const auto master = e != nullptr ? CPKXml::getString (*e, "MasterLibrary") : juce::String();
        const bool folder = e != nullptr && e->getTagName() == "Folder";
        const bool online = e != nullptr && CPKXml::getString (*e, "Place") == "Online";
        if ((master.isEmpty() || master == type) && ! folder && ! online)
            return selected;
    }
    auto* masterLibrary = lib->findMasterLibrary (type);
    if (masterLibrary != nullptr)
        lib->setSelectedLibrary (masterLibrary, false);
    return keepMasterAsTarget ? masterLibrary : nullptr;
}

void CPKCommandManager::addToLibrary()
{
    const auto file = chooseFile ("AddToLibrary", songFilePatterns(), false, "Menu_System_File_AddToLibrary");
    if (file == juce::File())
        return;
    auto* target = applyTargetLibraryRule ("Music", true);
    // A set hook takes over the adding completely, selection of the new item included. The target
    // may be null.
    if (auto& hook = hooks().addFileToLibrary)
        hook (file, target);
    else if (auto* lib = library())
    {
        if (auto* added = lib->addAudioFile (file, target, true))
            lib->requestItemSelection (added->id);
    }
    // Stored whether or not the file could be added, so the next chooser opens in the same folder.
    storeFolder ("AddToLibrary", file.getParentDirectory());
}

void CPKCommandManager::importItunesLibrary()
{
    if (auto& hook = hooks().importItunes)
        hook();
    // The list is selected with or without a hook.
    if (auto* lib = library())
        lib->selectLibraryById (juce::Uuid (itunesLibraryId), false);
}

void CPKCommandManager::importSundialPrograms()
{
    const auto file = chooseFile ("SundialMKProgram", "*.sdlp", false, "Menu_System_File_ImportSundialMKProgram");
    if (file == juce::File())
        return;
    if (file.existsAsFile())
        if (auto& hook = hooks().importSundialFile)
            hook (file);
    storeFolder ("SundialMKProgram", file.getParentDirectory());
}

void CPKCommandManager::loadProgramFile (bool sieve)
{
    const char* key = sieve ? "SieveProgram" : "GuitarProgram";
    const auto file = chooseFile (key, sieve ? "*.sieve;*.xml" : "*.pkq;*.xml", false,
                                  sieve ? "Menu_System_File_ImportSieveProgram" : "Menu_System_File_ImportGuitarProgram");
    if (file == juce::File())
        return;
    // The guard stores the folder on every way out from here on, also when the file turns out to
    // be unreadable.
    const auto folderStore = juce::ScopeGuard { [&] { storeFolder (key, file.getParentDirectory()); } };
    if (! file.existsAsFile())
        return;
    auto* target = applyTargetLibraryRule (sieve ? "Sieve" : "Effect", false);
    juce::String reason;
    // Captures `reason` by reference, so it shows whatever parseFile() has put there by the time
    // of the call.
    auto fileIsUnreadable = [&] {
        auto& dialogs = CPKDialogService::get();
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon,
                             text ("AlertDialogWindow_CannotReadProgramFile_Title").isNotEmpty()
                                 ? text ("AlertDialogWindow_CannotReadProgramFile_Title")
                                 : juce::String ("The program file cannot be read."),
                             reason.isNotEmpty() ? file.getFullPathName() + "\n" + reason : file.getFullPathName(),
                             text ("Common_Action_OK"));
    };
    auto root = CPKXml::parseFile (file, &reason);
    if (root == nullptr)
    {
        fileIsUnreadable();
        return;
    }
    // The upgrade changes the document in place and has to come before the node is created from
    // it.
    CPKLibData::upgradeItemType (root.get());
    CPKLibData* node = CPKLibData::createFromXml (root.get());
    // The chooser also admits *.xml, which may hold either kind of program, so the created
    // object's type decides and not the file name.
    const bool rightKind = node != nullptr
                           && (sieve ? dynamic_cast<CPKSieveData*> (node) != nullptr : dynamic_cast<CPKFXData*> (node) != nullptr);
    if (! rightKind)
    {
        if (node != nullptr)
            node->release();
        fileIsUnreadable();
        return;
    }
    // A file never matches an existing item: every load is a new one.
    auto* guids = CPKGuidManager::instance();
    // Without the ID manager a default juce::Uuid serves, which is random and not null.
    const auto id = guids != nullptr ? guids->createGuid() : juce::Uuid();
    node->id = id;
    node->originalId = id;
    if (auto* e = node->getXml())
    {
        // The ID is kept in the node and in its document, and both have to name the same item.
        e->setAttribute ("ID", id.toString());
        e->setAttribute ("OriginalID", id.toString());
    }
    auto* lib = library();
    auto* added = lib != nullptr ? lib->addItem (node, target) : nullptr;
    if (added != nullptr)
        lib->requestItemSelection (added->id);
    else
    {
        // The library did not take the node, so the reference held here is given back before the
        // alert.
        node->release();
        showIncompatibleProgramAlert();
    }
}

void CPKCommandManager::saveProgramFile (bool sieve)
{
    const char* key = sieve ? "SieveProgram" : "GuitarProgram";
    const juce::String extension = sieve ? ".sieve" : ".pkq";
    auto chosen = chooseFile (key, sieve ? "*.sieve" : "*.pkq", true,
                              sieve ? "Menu_System_File_ExportSieveProgram" : "Menu_System_File_ExportGuitarProgram");
    if (chosen == juce::File())
        return;
    // The extension is forced, so "Lead.xml" becomes "Lead.pkq". The name may then differ from the
    // one the chooser showed, which is why its existence is checked afterwards.
    auto file = chosen.withFileExtension (extension);
    // An existing file is never written over.
    if (file.exists())
        file = file.getNonexistentSibling (true);
    auto* e = engine();
    CPKLibData* captured = nullptr;
    if (e != nullptr)
        captured = sieve ? (CPKLibData*) e->captureSieveProgram (true) : (CPKLibData*) e->captureGuitarProgram (true);
    if (captured == nullptr)
        return;
    // Written before the release, because the document belongs to the captured program. A program
    // without a document counts as a failed write.
    const bool written = captured->getXml() != nullptr && writeDocument (*captured->getXml(), file);
    captured->release();
    if (! written)
    {
        const auto title = text ("AlertDialogWindow_CannotWriteProgramFile_Title");
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon,
                                             title.isNotEmpty() ? title : juce::String ("The program file cannot be written."),
                                             file.getFullPathName(), text ("Common_Action_OK"));
        return;
    }
    // Reached only after a successful write; a failed one leaves the remembered folder unchanged,
    // unlike loading.
    storeFolder (key, file.getParentDirectory());
}
