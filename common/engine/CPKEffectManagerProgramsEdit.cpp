/*
 * Changes, records and copies the programs the engine holds, each of which exists both as parsed
 * state and as an XML element. A state change goes into the program first and is then pushed to
 * the units under the engine lock with the ready flag down. Notices raised meanwhile by the
 * deferring thread queue up until the deferral ends. Capture runs the other way: live values are
 * written into the element, and a new node is built from that.
 */
#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKVersion.h"
#include "common/library/CPKXml.h"

// The current guitar program's edit state (compare, re-apply, snapshot content, recording of set
// values), its information attributes, program capture and the deferred listener notices.

namespace
{
// The information attributes copied into the engine's programs, in copy order; the Sieve program
// takes all but the last.
constexpr const char* infoCopyOrder[] = { "Name",      "Artist",     "Guitarist", "Year",     "AlbumArtist", "TrackNumber",
                                          "TotalTracks", "Album",    "DiscNumber", "TotalDiscs", "Grouping",  "BPM",
                                          "Composer",  "Comment",    "Genre",     "Description" };
// Both counts are prefixes of infoCopyOrder: 16 covers the whole array, 15 stops before index 15,
// Description. Adding or moving a name therefore changes what each count takes in, and a count
// above the array's length would read past its end.
constexpr int numGuitarInfo = 16;
constexpr int numSieveInfo = 15;

void copyInfo (const juce::XmlElement& source, juce::XmlElement& target, int count)
{
    for (int i = 0; i < count; ++i)
        CPKXml::setString (target, infoCopyOrder[i], CPKXml::getString (source, infoCopyOrder[i]));
}

juce::XmlElement elementCopyOf (const CPKLibData* item)
{
    // A null item, or one without XML, yields an empty Item element, so callers always get
    // something they can store.
    const juce::XmlElement* e = item != nullptr ? item->getXml() : nullptr;
    return e != nullptr ? juce::XmlElement (*e) : juce::XmlElement ("Item");
}

// Gives a captured node one fresh GUID as both ID and OriginalID.
void stampNewId (CPKLibData& node)
{
    const juce::Uuid g = CPKLibData::newId();
    node.id = g;
    node.originalId = g;
    if (auto* e = node.getXml())
    {
        CPKXml::setString (*e, "ID", g.toString());
        CPKXml::setString (*e, "OriginalID", g.toString());
    }
}

// A new node of the program's own class from its element, marked with this program's version.
template <typename Data>
Data* captureCopyOf (const Data& program, bool newId)
{
    // The cast gives null when the element does not produce a node of the program's own class;
    // both capture methods then return null as well.
    auto* captured = dynamic_cast<Data*> (CPKLibData::createFromXml (program.getXml()));
    if (captured == nullptr)
        return nullptr;
    if (newId)
        stampNewId (*captured);
    if (auto* e = captured->getXml())
        CPKXml::setString (*e, "PlektraVersion", applicationVersionText);
    return captured;
}
} // namespace

//==================================================================================================
// Deferred notices

void CPKEffectManager::beginDeferredNotices()
{
    CMBXScopedLock guard (engineLock);
    // Calls nest: only the outermost one records the thread. Each begin needs a matching
    // endDeferredNotices, or this thread's notices stay queued.
    if (deferDepth++ == 0)
        deferringThread.store (std::this_thread::get_id());
}

void CPKEffectManager::endDeferredNotices()
{
    std::vector<std::function<void (CPKEffectListener&)>> notices;
    {
        CMBXScopedLock guard (engineLock);
        if (--deferDepth > 0)
            return;
        // From depth 2, the first end reaches 1 and returns above; the second reaches 0 and comes
        // here. A default thread id matches no running thread, so a notice raised by a listener
        // during the delivery below goes out directly unless a new deferral is opened.
        deferringThread.store (std::thread::id());
        notices.swap (deferredNotices);
    }
    // An outer operation may still hold the engine lock on this thread; the notices then wait for
    // the operation that took it first.
    for (auto& notice : notices)
        callListeners ([this, &notice] (CPKEffectListener& l) { notice (l); });
}

void CPKEffectManager::noticeOrDefer (std::function<void (CPKEffectListener&)> notice)
{
    // Only the thread that opened the deferral queues; other threads go straight to the listeners.
    // A queued notice runs after this call has returned, so it must not capture references to
    // locals.
    if (deferringThread.load() == std::this_thread::get_id())
    {
        deferredNotices.push_back (std::move (notice));
        return;
    }
    callListeners ([&notice] (CPKEffectListener& l) { notice (l); });
}

//==================================================================================================
// Compare, re-apply, snapshot content

void CPKEffectManager::setGuitarProgramCompare (bool compare, bool keepCurrent)
{
    // While comparing, isSaved is true and the reference state plays, with the edits parked as the
    // saved state. A request for the mode already active returns here; otherwise a second
    // compare-on would park the reference over the edits.
    auto* program = currentGuitarProgram;
    if (program == nullptr || compare == program->isSaved)
        return;

    program->isSaved = compare;
    program->isEdited = ! compare;

    if (compare)
    {
        // The edits must be parked before the next line replaces currentState, or there would be
        // nothing to return to.
        program->setSavedProgramState (program->currentState, elementCopyOf (program));
        program->setProgramState (program->referenceState, program->referenceInfo);
        reapplyGuitarProgramState();
        noticeOrDefer ([this] (CPKEffectListener& l) { l.guitarProgramCompareOn (this); });
        noticeOrDefer ([this] (CPKEffectListener& l) { l.guitarProgramUnedited (this); });
    }
    else
    {
        // With keepCurrent the state now playing stays and the parked edits are not put back.
        if (! keepCurrent)
            program->setProgramState (program->savedState, program->savedInfo);
        reapplyGuitarProgramState();
        noticeOrDefer ([this] (CPKEffectListener& l) { l.guitarProgramCompareOff (this); });
        noticeOrDefer ([this] (CPKEffectListener& l) { l.guitarProgramEdited (this); });
    }
}

void CPKEffectManager::reapplyGuitarProgramState()
{
    // The deferral opens before the lock is taken and closes after this scope releases it, so
    // queued notices are not delivered inside the scope. Code that tests ready, such as
    // setProgramInfo, sends no notice while the units are refilled.
    beginDeferredNotices();
    {
        CMBXScopedLock guard (engineLock);
        ready.store (false);
        pushProgramStateToUnits();
        ready.store (true);
    }
    endDeferredNotices();
}

void CPKEffectManager::loadGuitarProgramContent (CPKLibData* item)
{
    // Copies the item's state into the current program instead of replacing that object. The class
    // and the Type attribute must both fit; anything else returns before the program is touched.
    auto* source = dynamic_cast<CPKFXData*> (item);
    if (item == nullptr || currentGuitarProgram == nullptr)
        return;
    const juce::String type = item->getXml() != nullptr ? CPKXml::getString (*item->getXml(), "Type") : juce::String();
    if ((type != "Effect" && type != "EffectEx") || source == nullptr)
        return;

    beginDeferredNotices();
    {
        CMBXScopedLock guard (engineLock);
        ready.store (false);
        // The parse has to come before currentState is read from source on the next line.
        source->parseProgramFromXml();
        currentGuitarProgram->setProgramState (source->currentState, elementCopyOf (source));
        pushProgramStateToUnits();
        ready.store (true);
    }
    endDeferredNotices();

    // The information, the edit check and their notices follow once the lock is given back: the
    // edit check tells its listeners directly.
    setProgramInfo (source->getXml());
    updateGuitarProgramEdited();
    noticeOrDefer ([this] (CPKEffectListener& l) { l.guitarProgramChanged (this); });
}

void CPKEffectManager::recordParameterValue (int kind, int index, double value, int module)
{
    if (kind == CPKEffectTables::kindModule)
    {
        auto* program = currentGuitarProgram;
        if (program == nullptr)
            return;
        auto& state = program->currentState;
        // Module -1 stands for the selected module. A result outside 0 to numModules - 1 is
        // ignored.
        const int m = module == -1 ? state.selectedModule : module;
        if (m < 0 || m >= CPKEffectTables::numModules)
            return;
        if (index >= 0 && index < CPKModuleState::maxParams)
            state.modules[static_cast<size_t> (m)].params[static_cast<size_t> (index)] = value;
        // With model 12 in module 8, the first numCalyxValues values are held in calyxVoicing too,
        // so both copies are updated together.
        if (m == 8 && state.modules[8].model == 12 && index >= 0 && index < numCalyxValues)
            calyxVoicing.values[static_cast<size_t> (index)] = value;
    }
    else if (kind == CPKEffectTables::kindProgramLevel)
    {
        if (currentGuitarProgram != nullptr)
            currentGuitarProgram->currentState.programLevel = value;
    }
    else if (kind == CPKEffectTables::kindGuitarCanceller)
    {
        auto* sieve = currentSieveProgram;
        if (sieve != nullptr && index >= 0 && index < static_cast<int> (sieve->params.size()))
            sieve->params[static_cast<size_t> (index)] = value;
    }
}

//==================================================================================================
// Information attributes

void CPKEffectManager::setProgramInfo (const juce::XmlElement* source)
{
    if (source == nullptr || currentGuitarProgram == nullptr)
        return;
    if (auto* element = currentGuitarProgram->getXml())
        copyInfo (*source, *element, numGuitarInfo);
    updateGuitarProgramEdited();
    if (ready.load())
        noticeOrDefer ([this] (CPKEffectListener& l) { l.programInfoChanged (this); });
}

void CPKEffectManager::setSieveProgramInfo (const juce::XmlElement* source)
{
    if (source == nullptr || currentSieveProgram == nullptr)
        return;
    if (auto* element = currentSieveProgram->getXml())
        copyInfo (*source, *element, numSieveInfo);
    // Unlike setProgramInfo, this runs no edit check, though both send the same notice.
    if (ready.load())
        noticeOrDefer ([this] (CPKEffectListener& l) { l.programInfoChanged (this); });
}

//==================================================================================================
// Capture

CPKFXData* CPKEffectManager::captureGuitarProgram (bool newId)
{
    CMBXScopedLock guard (engineLock);
    if (currentGuitarProgram == nullptr)
        return nullptr;
    // The copy is built from the element alone, so values recorded in currentState have to be
    // written there first.
    currentGuitarProgram->writeProgramToXml();
    auto* captured = captureCopyOf (*currentGuitarProgram, newId);
    if (captured == nullptr)
        return nullptr;
    captured->setProgramKind (1);
    return captured;
}

CPKSieveData* CPKEffectManager::captureSieveProgram (bool newId)
{
    CMBXScopedLock guard (engineLock);
    if (currentSieveProgram == nullptr)
        return nullptr;
    currentSieveProgram->writeParamsToXml();
    auto* captured = captureCopyOf (*currentSieveProgram, newId);
    if (captured == nullptr)
        return nullptr;
    // The number stored is the engine's own version for this kind, not one taken from the program.
    if (auto* e = captured->getXml())
        CPKXml::setInt (*e, "SieveVersion", static_cast<int> (getEffectVersion (CPKEffectTables::kindGuitarCanceller, -1, -1)));
    // The type chooses the algorithm the program plays with when applied: a program of the first
    // kind written back as the second would change its sound.
    captured->setKind (currentSieveProgram->isVersion200() ? 1 : 0);
    return captured;
}

bool CPKEffectManager::isGuitarProgramComparing() const
{
    CMBXScopedLock guard (engineLock);
    // isSaved serves as the compare flag; with no current program the answer is false.
    return currentGuitarProgram != nullptr && currentGuitarProgram->isSaved;
}
