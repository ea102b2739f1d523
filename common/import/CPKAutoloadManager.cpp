/*
 * Turns the "Autoload" section of the preferences into engine and player state at start, and
 * engine and player state back into that section on saving. Loading copies the section into
 * `working`, looks up the recorded ids in the library, applies what it finds and lays the stored
 * edits over it. Saving goes the other way: `working` is refilled from the player and the engine,
 * and a copy of it goes to the preferences. `working` and `switches` are the state both directions
 * share, so loadAtStartup has to run before anything else uses the object. The static apply
 * functions touch neither and write to the engine alone.
 */
#include "common/import/CPKAutoloadManager.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKProgramState.h"
#include "common/library/CPKSieveData.h"
#include "common/player/CPKAudioPlayerManager.h"

#include <cmath>

namespace
{
// The index is the engine's module number: applyEditedGuitarProgram passes the same i to the
// engine and to this table. Reordering the names would give one module the settings of another,
// and numModules has to match their count.
const char* const moduleElementNames[] = { "Tuner", "Pedal1", "Pedal2", "Amp", "Cabinet", "NoiseReduction", "Modulation", "Delay", "Reverb" };
constexpr int numModules = 9;

bool isGuitarType (const juce::String& t) { return t == "Effect" || t == "EffectEx"; }
bool isSieveType (const juce::String& t) { return t == "Sieve" || t == "Sieve_200"; }

// A missing or empty attribute gives the null id, so callers need no check of their own before a
// lookup.
juce::Uuid readId (const juce::XmlElement& e, const char* name)
{
    const auto text = e.getStringAttribute (name);
    return text.isEmpty() ? juce::Uuid::null() : juce::Uuid (text);
}

bool readBool (const juce::XmlElement& e, const char* name) { return CPKPreferences::parseBool (e.getStringAttribute (name)); }

// A stored value that is not a number is dropped, never handed on: the engine would pass it to a unit.
bool readFinite (const juce::XmlElement& e, const juce::String& name, double& out)
{
    // A missing attribute reads as 0.0, which is finite, so it is applied as 0 and not skipped.
    // Text that parses to infinity or to no number gives false.
    out = e.getDoubleAttribute (name, 0.0);
    return std::isfinite (out);
}

// With a range of 0 to 10 a stored 12 becomes 10. When the engine reports a minimum above its
// maximum, v passes unchanged, since std::clamp is undefined for such bounds.
double clampToParameter (CPKEffectManager& engine, int kind, int index, int module, int model, double v)
{
    const double lo = engine.getParameterMin (kind, index, module, model);
    const double hi = engine.getParameterMax (kind, index, module, model);
    return lo <= hi ? std::clamp (v, lo, hi) : v;
}

// Without a library manager `list` is left untouched, so callers set it to nullptr first. The list
// and the item are looked up independently: either can be missing while the other is found, and
// callers test both.
CPKLibData* findLibraryAndItem (const juce::XmlElement& e, const char* itemKey, const char* listKey, CPKLibData*& list)
{
    auto* manager = CPKLibraryManager::instance();
    if (manager == nullptr)
        return nullptr;
    list = manager->findLibrary (readId (e, listKey), nullptr, true);
    return manager->findItem (readId (e, itemKey), {}, nullptr, true);
}

// A stored program is taken only when the library would take it: an edited state that does not
// parse as a supported program of its kind is skipped.
bool isUsableStoredProgram (const juce::XmlElement& item)
{
    auto* node = CPKLibData::createFromXml (std::make_unique<juce::XmlElement> (item));
    if (node == nullptr)
        return false;
    const bool ok = CPKLibData::isItemSupported (node);
    // The node was made just for this test and takes its own copy of the element. The answer is
    // read before the release, because the node may not outlive it.
    node->release();
    return ok;
}
} // namespace

CPKAutoloadManager::CPKAutoloadManager()
{
    // The lock is held over the whole load, as saveState holds it over the whole save.
    CMBXScopedLock guard (getClassLock());
    loadAtStartup();
}

// Saves with whileRunning false, so a running comparison of the guitar program is ended and the
// edited program is what gets recorded.
CPKAutoloadManager::~CPKAutoloadManager() { saveState(); }

int CPKAutoloadManager::switchOf (const juce::String& type)
{
    if (type == "Music")
        return songSwitch;
    if (isGuitarType (type))
        return guitarSwitch;
    if (isSieveType (type))
        return sieveSwitch;
    // -1 is no valid index into `switches`; canLoad and setCanLoad both test for it before they
    // index.
    return -1;
}

bool CPKAutoloadManager::canLoad (const juce::String& type) const
{
    const int s = switchOf (type);
    return s >= 0 && switches[static_cast<size_t> (s)];
}

void CPKAutoloadManager::setCanLoad (const juce::String& type, bool on)
{
    const int s = switchOf (type);
    if (s >= 0)
        switches[static_cast<size_t> (s)] = on;
}

void CPKAutoloadManager::toggleCanLoad (const juce::String& type) { setCanLoad (type, ! canLoad (type)); }

// Reads the section and runs the three loads in a fixed order: song, guitar program, Sieve
// program. A program load that returns false, also because its switch is off, leads to the first
// program of the master library, whereas a song has no such replacement.
void CPKAutoloadManager::loadAtStartup()
{
    auto* prefs = CPKPreferences::instance();
    auto* root = prefs != nullptr ? prefs->getDocument() : nullptr;
    bool found = false;
    if (root != nullptr)
        for (auto* child : root->getChildWithTagNameIterator ("Autoload"))
        {
            found = true;
            working = std::make_unique<juce::XmlElement> (*child);
            // The order has to follow the enum Switch: song, guitar, Sieve.
            switches = { readBool (*working, "CanMusicLoad"), readBool (*working, "CanEffectLoad"), readBool (*working, "CanSieveLoad") };
            loadLastSong();
            if (! loadLastGuitarProgram())
                loadFirstProgram (false);
            if (! loadLastSieveProgram())
                loadFirstProgram (true);
        }
    // saveState and getWorkingElement dereference `working` without a check, so an empty section
    // is made when the preferences are missing or hold none.
    if (! found)
        working = std::make_unique<juce::XmlElement> ("Autoload");
}

bool CPKAutoloadManager::loadLastSong()
{
    if (! switches[songSwitch])
        return false;
    CPKLibData* list = nullptr;
    auto* item = findLibraryAndItem (*working, "SongID", "SongSourceListID", list);
    auto* player = CPKAudioPlayerManager::instance();
    // Every condition is met before the player is touched, so an id that leads nowhere, or to an
    // item that is not music, leaves the player's list and song as they were.
    if (list == nullptr || item == nullptr || player == nullptr || item->getXml() == nullptr
        || item->getXml()->getStringAttribute ("Type") != "Music")
        return false;
    // The last run ended while it opened or first played this song: loading it again would end
    // this start the same way, before the user could reach anything. It stays in the library, and
    // the start says which file it left out (the note names it). The note stays until this run ends
    // normally: a start killed before its settings no longer name the song must find it again.
    const auto path = songFilePath (*item->getXml());
    if (auto note = player->getSongOpenNote(); note != nullptr && note->endedLastRun (path, item->id))
        return false;
    player->setSourceList (list, false);
    // The result is not the step's: a song that did not open is reported once the window is up.
    if (! player->loadSong (item, false))
    {
        // The details are copied right after the failed load, since the player's getters speak of
        // its last load and a later one could replace them.
        songFailure = player->getLastLoadFailure();
        songRefusal = player->getLastLoadRefusal();
        failedSongPath = path;
        // Not even a song that timed out stays named: the next start would wait for it again, or
        // read the same damaged file again. It stays in the library, to be picked when it answers.
    }
    // This is reached after a failed open too, so a listener that needs to know whether the song
    // is there has to ask getSongLoadFailure.
    callListeners ([this] (CPKAutoloadManagerListener& l) { l.songAutoloaded (this); });
    return true;
}

bool CPKAutoloadManager::loadLastGuitarProgram() { return loadLastProgram (false); }
bool CPKAutoloadManager::loadLastSieveProgram() { return loadLastProgram (true); }

// Works in two layers: first the library's program, then every stored edited state of the same
// kind over it. The library item has to be found and supported even when an edited state exists;
// otherwise nothing is applied and the caller falls back to the first program.
bool CPKAutoloadManager::loadLastProgram (bool sieve)
{
    auto* engine = CPKEffectManager::instance();
    if (! switches[sieve ? sieveSwitch : guitarSwitch] || engine == nullptr)
        return false;
    CPKLibData* list = nullptr;
    auto* item = sieve ? findLibraryAndItem (*working, "SieveID", "SieveSourceListID", list)
                       : findLibraryAndItem (*working, "EffectID", "EffectSourceListID", list);
    if (list == nullptr || item == nullptr || ! CPKLibData::isItemSupported (item))
        return false;

    // Becomes true when either layer was applied. An unusable edited state therefore still leaves
    // the plain library program loaded, and the result is true.
    bool applied = false;
    const auto type = item->getXml() != nullptr ? item->getXml()->getStringAttribute ("Type") : juce::String();
    if (sieve ? isSieveType (type) : isGuitarType (type))
    {
        if (sieve)
        {
            engine->setSieveProgramList (list, false);
            engine->applySieveProgram (item, true);
        }
        else
        {
            engine->setGuitarProgramList (list, false);
            engine->applyGuitarProgram (item, true);
        }
        applied = true;
    }
    // Guitar and Sieve edits lie side by side as "EditedState" elements with no mark of their own,
    // so the type of the "Item" inside decides which ones belong to this call.
    for (auto* state : working->getChildWithTagNameIterator ("EditedState"))
        for (auto* stored : state->getChildWithTagNameIterator ("Item"))
        {
            const auto storedType = stored->getStringAttribute ("Type");
            if (! (sieve ? isSieveType (storedType) : isGuitarType (storedType)))
                continue;
            // The upgrade works on a copy, so `working` keeps the element as it was stored. It
            // comes before the check, so that the program is judged in its upgraded form.
            juce::XmlElement copy (*stored);
            CPKLibData::upgradeItemType (&copy);
            if (! isUsableStoredProgram (copy))
                continue;
            if (sieve)
                applyEditedSieveProgram (&copy);
            else
                applyEditedGuitarProgram (&copy);
            applied = true;
        }
    // Listeners are told once, after both layers, and so find the program with its edits.
    if (applied)
        callListeners ([this, sieve] (CPKAutoloadManagerListener& l) {
            if (sieve)
                l.sieveProgramAutoloaded (this);
            else
                l.guitarProgramAutoloaded (this);
        });
    return applied;
}

// Does not look at the switches: it also serves the start with a switched-off program. Just the
// front child of the master library is tried, so a front child whose tag is not "Item" gives false
// without a search for a later program.
bool CPKAutoloadManager::loadFirstProgram (bool sieve)
{
    auto* manager = CPKLibraryManager::instance();
    auto* engine = CPKEffectManager::instance();
    if (manager == nullptr || engine == nullptr)
        return false;
    auto* master = manager->findMasterLibrary (sieve ? "Sieve" : "Effect", nullptr);
    if (master == nullptr || master->getXml() == nullptr || master->getXml()->getStringAttribute ("MasterLibrary").isEmpty()
        || master->children.empty())
        return false;
    auto* first = master->children.front();
    if (first == nullptr || first->getXml() == nullptr || first->getXml()->getTagName() != "Item")
        return false;
    if (sieve)
    {
        engine->applySieveProgram (first, true);
        return true;
    }
    return engine->applyGuitarProgram (first, true);
}

// Rebuilds the program step by step through the engine's setters: routing, then each module with
// its model, state and parameters, then level and pedals. Elements missing from the item are
// passed over and leave the engine's present values in place.
void CPKAutoloadManager::applyEditedGuitarProgram (const juce::XmlElement* item)
{
    auto* engine = CPKEffectManager::instance();
    if (item == nullptr || engine == nullptr)
        return;
    if (auto* routing = item->getChildByName ("Routing"))
    {
        engine->setSelectedModule (std::clamp (routing->getIntAttribute ("Module", 1), 0, numModules - 1), true);
        // Attribute names count from 1 and positions from 0: Order9="8" puts module 8 at position
        // 8, then Order8 fills position 7, and so on down to Order1 at position 0.
        for (int p = numModules; p >= 1; --p)
        {
            const int m = routing->getIntAttribute ("Order" + juce::String (p), 0);
            if (m < 0 || m >= numModules)
                continue; // an order entry naming no module would move nothing sensible
            engine->moveModuleToPosition (m, p - 1, nullptr, nullptr, true, true);
        }
    }
    for (int i = 0; i < numModules; ++i)
    {
        if (auto* module = item->getChildByName (moduleElementNames[i]))
        {
            // At least 1, so that the upper bound below is never under 0: an engine reporting no
            // models gives the range 0 to 0, where std::clamp is still defined.
            const int modelCount = std::max (1, engine->getModelCount (i));
            const int model = std::clamp (module->getIntAttribute ("Model", 0), 0, modelCount - 1);
            // The model has to be chosen before the parameters, whose limits are asked for this
            // very model further down.
            engine->selectModel (model, i, false, true, false, true, false);
            if (readBool (*module, "IsBypassed"))
                engine->setModuleBypassed (i, false);
            else
                engine->setModuleActive (i, false);
            if (readBool (*module, "IsConnected"))
                engine->connectModule (i, false);
            else
                engine->disconnectModule (i, false);
            // Module 0, the "Tuner" element, takes its model and its bypass and connection state
            // from the item, but no parameters.
            if (i > 0)
            {
                const int n = std::clamp (module->getIntAttribute ("NumParams", 0), 0, CPKModuleState::maxParams);
                {
                    // numParams is written directly into the program, not through a setter, hence
                    // the engine lock. The inner block ends the lock before the parameter calls
                    // below.
                    CMBXScopedLock lock (engine->getEngineLock());
                    if (auto* program = engine->getCurrentGuitarProgram())
                        program->currentState.modules[static_cast<size_t> (i)].numParams = n;
                }
                // Names count from 1 and engine indexes from 0: with NumParams="2", Param1 and
                // Param2 set the parameters 0 and 1. A value that is not finite leaves its
                // parameter alone, and the loop goes on with the next.
                for (int k = 1; k <= n; ++k)
                {
                    double v = 0.0;
                    if (readFinite (*module, "Param" + juce::String (k), v))
                        engine->setParameterValue (0, k - 1, clampToParameter (*engine, 0, k - 1, i, model, v), i, true);
                }
            }
        }
        // Level and pedals are set within the module loop, from the same attributes on each pass.
        // The last pass comes when all modules have their models and parameters, and its values
        // are the ones that stand.
        if (auto* level = item->getChildByName ("ProgramLevel"))
        {
            double v = 0.0;
            if (readFinite (*level, "Param", v))
                engine->setParameterValue (11, 0, clampToParameter (*engine, 11, 0, -1, -1, v), -1, true);
        }
        if (auto* exp = item->getChildByName ("ExpPedal"))
        {
            // The lower bound is -1, not 0, so a stored -1 reaches the engine as it is, while a
            // missing attribute reads as 0.
            const int target = std::clamp (exp->getIntAttribute ("TargetModule", 0), -1, numModules - 1);
            const int param = std::clamp (exp->getIntAttribute ("TargetParam", 0), -1, CPKModuleState::maxParams - 1);
            engine->setExpPedalTarget (target, param, -1, false);
            double v = 0.0;
            if (readFinite (*exp, "Min", v))
                engine->setExpPedalMin (v);
            if (readFinite (*exp, "Max", v))
                engine->setExpPedalMax (v);
        }
        for (int pedal = 0; pedal < 2; ++pedal)
            if (auto* control = item->getChildByName (pedal == 0 ? "ControlPedal1" : "ControlPedal2"))
            {
                engine->setControlPedalTarget (pedal, std::clamp (control->getIntAttribute ("Target", 0), 0, 15));
                engine->setControlPedalFactor (pedal, std::clamp (control->getIntAttribute ("Factor", 0), 0, 11));
            }
    }
    // Comes after all the settings, so the update is queued for the finished program and not for a
    // half-restored one.
    engine->queueChainUpdate (4);
    engine->setProgramInfo (item);
}

void CPKAutoloadManager::applyEditedSieveProgram (const juce::XmlElement* item)
{
    auto* engine = CPKEffectManager::instance();
    if (item == nullptr || engine == nullptr)
        return;
    // Param1 goes to index 0. These parameters belong to no module or model, which the two -1
    // stand for in the calls.
    for (int n = 1; n <= CPKSieveData::numParams; ++n)
    {
        double v = 0.0;
        if (readFinite (*item, "Param" + juce::String (n), v))
            engine->setParameterValue (4, n - 1, clampToParameter (*engine, 4, n - 1, -1, -1, v), -1, true);
    }
    engine->setSieveProgramInfo (item);
}

void CPKAutoloadManager::saveState (bool whileRunning)
{
    CMBXScopedLock guard (getClassLock());
    // While the user compares, the engine holds the stored program, not the edited one.
    std::unique_ptr<juce::XmlElement> keptGuitarState;
    // The kept state has to be copied before the children are deleted below. If no guitar state
    // was recorded earlier, the pointer stays null and saveProgramState records nothing for the
    // guitar while the comparison lasts.
    if (auto* engine = CPKEffectManager::instance(); whileRunning && engine != nullptr && engine->isGuitarProgramComparing())
        for (auto* state : working->getChildWithTagNameIterator ("EditedState"))
            if (auto* stored = state->getChildByName ("Item"); stored != nullptr && isGuitarType (stored->getStringAttribute ("Type")))
                keptGuitarState = std::make_unique<juce::XmlElement> (*state);
    working->setAttribute ("CanMusicLoad", switches[songSwitch] ? "1" : "0");
    working->setAttribute ("CanEffectLoad", switches[guitarSwitch] ? "1" : "0");
    working->setAttribute ("CanSieveLoad", switches[sieveSwitch] ? "1" : "0");
    working->setAttribute ("SongSourceListID", juce::Uuid::null().toString());
    // Removes the edited states but not the attributes. Program ids from an earlier save remain
    // until saveProgramState writes new ones.
    working->deleteAllChildElements();

    auto songId = juce::Uuid::null(), listId = juce::Uuid::null();
    if (auto* player = CPKAudioPlayerManager::instance())
    {
        songId = player->getCurrentSongId();
        // The list is recorded just together with a song; without a current song both ids are
        // null, and the next start finds nothing to load.
        if (! songId.isNull())
            if (auto* list = player->getSourceList())
                listId = list->getEffectiveOriginalId();
    }
    working->setAttribute ("SongID", songId.toString());
    working->setAttribute ("SongSourceListID", listId.toString());
    if (keptGuitarState != nullptr)
        working->addChildElement (keptGuitarState.release());
    else
        saveProgramState (false, whileRunning);
    saveProgramState (true, whileRunning);

    if (auto* prefs = CPKPreferences::instance())
        prefs->setSectionElement (new juce::XmlElement (*working));
}

// Writes the ids of one program and its edited state into `working`. It relies on saveState having
// removed the old edited states; each early return leaves this program without one, and those
// before the ids are written also keep the ids of an earlier save.
void CPKAutoloadManager::saveProgramState (bool sieve, bool whileRunning)
{
    auto* engine = CPKEffectManager::instance();
    auto* manager = CPKLibraryManager::instance();
    if (engine == nullptr || manager == nullptr)
        return;
    if (sieve ? engine->isCurrentSieveProgramOnline() : engine->isCurrentGuitarProgramOnline())
        return;
    if (! sieve && engine->isGuitarProgramComparing())
    {
        if (whileRunning)
            return;
        // The comparison has to end before the capture below, which would otherwise take the
        // stored program in place of the edited one.
        engine->setGuitarProgramCompare (false, false);
    }

    // Just the id is carried out of the blocks below; what `held` refers to is let go before the
    // library is searched.
    auto programId = juce::Uuid::null();
    if (sieve)
    {
        if (auto held = engine->holdCurrentSieveProgram())
            programId = held->id;
    }
    else if (auto held = engine->holdCurrentGuitarProgram())
        programId = held->id;
    auto* found = manager->findItem (programId, {}, nullptr, true);
    if (found == nullptr)
        return;
    const auto listId = found->parent != nullptr ? found->parent->id : juce::Uuid::null();
    working->setAttribute (sieve ? "SieveID" : "EffectID", programId.toString());
    working->setAttribute (sieve ? "SieveSourceListID" : "EffectSourceListID", listId.toString());

    // Both branches are cast to the common base, because the conditional operator needs one type.
    CPKLibData* captured = sieve ? static_cast<CPKLibData*> (engine->captureSieveProgram (false))
                                 : static_cast<CPKLibData*> (engine->captureGuitarProgram (false));
    // The ids are already written here, so without a capture the next start can still bring back
    // the library's program, just without edits.
    if (captured == nullptr)
        return;
    if (auto* xml = captured->getXml())
        working->createNewChildElement ("EditedState")->addChildElement (new juce::XmlElement (*xml));
    // The captured program is this function's to release; its XML was copied first and does not
    // depend on it.
    captured->release();
}
