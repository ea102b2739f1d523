#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKXml.h"
#include "effects/framework/ParameterRecord.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/vst/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Guitar and Sieve program apply, list and navigation, the two template programs and the
// online-place queries.

namespace
{
juce::String typeOf (const CPKLibData* item)
{
    const juce::XmlElement* element = item != nullptr ? item->getXml() : nullptr;
    return element != nullptr ? CPKXml::getString (*element, "Type") : juce::String();
}

bool isGuitarProgramType (const juce::String& type)
{
    return type == "Effect" || type == "EffectEx";
}

bool isSieveProgramType (const juce::String& type)
{
    return type == "Sieve" || type == "Sieve_200";
}

template <typename Unit>
void sendUnitValue (Unit* unit, int index, double value) noexcept
{
    if (unit == nullptr)
        return;
    float v = static_cast<float> (value);
    unit->vendorSpecific (kSelectorSetValue, index, &v, -1.0f);
}

// A stored value comes from a file anyone can write: one outside the parameter's range (or not a
// number) would reach the unit and its value text as it stands, so it is brought into the range first.
template <typename Unit>
double clampToUnitRange (Unit* unit, int index, double value) noexcept
{
    if (unit == nullptr)
        return value;
    // A unit that does not describe its parameters leaves the NaNs, and its values pass unchanged.
    float lo = std::numeric_limits<float>::quiet_NaN(), hi = lo, def = 0.0f;
    unit->vendorSpecific (kSelectorParameterInfo, index, &lo, static_cast<float> (kFieldMin));
    unit->vendorSpecific (kSelectorParameterInfo, index, &hi, static_cast<float> (kFieldMax));
    unit->vendorSpecific (kSelectorParameterInfo, index, &def, static_cast<float> (kFieldDefault));
    if (! std::isfinite (lo) || ! std::isfinite (hi) || hi < lo)
        return std::isfinite (value) ? value : static_cast<double> (def);
    if (! std::isfinite (value))
        return std::clamp (static_cast<double> (def), static_cast<double> (lo), static_cast<double> (hi));
    return std::clamp (value, static_cast<double> (lo), static_cast<double> (hi));
}

juce::Uuid idOf (const CPKLibData* node)
{
    return node != nullptr ? node->id : CPKLibData::zeroId();
}

CPKItemData* findAround (CPKLibData* list, const juce::Uuid& id, const juce::StringArray& types, bool forward)
{
    auto* listData = dynamic_cast<CPKListData*> (list);
    if (listData == nullptr)
        return nullptr;
    auto* found = forward ? listData->findNextItemOfTypes (id, types, true) : listData->findPreviousItemOfTypes (id, types, true);
    // Coming back round to the current program is not a step: applying it again would throw away
    // the edits made to it.
    return found != nullptr && found->id == id ? nullptr : found;
}

const juce::StringArray& guitarTypes()
{
    static const juce::StringArray types { "Effect", "EffectEx" };
    return types;
}

const juce::StringArray& sieveTypes()
{
    static const juce::StringArray types { "Sieve", "Sieve_200" };
    return types;
}

// Replaces `current` by `next` (either may be null), taking a reference on the new list first.
bool swapList (CPKLibData*& current, CPKLibData* next, bool onlyIfSameLibrary)
{
    const juce::Uuid oldId = current != nullptr ? current->getEffectiveOriginalId() : CPKLibData::zeroId();
    const juce::Uuid newId = next != nullptr ? next->getEffectiveOriginalId() : CPKLibData::zeroId();
    if (next == current || (onlyIfSameLibrary && oldId != newId))
        return false;
    if (next != nullptr)
        next->retain();
    if (current != nullptr)
        current->release();
    current = next;
    return true;
}

// The item found under the engine lock is held across the apply: the list may change once the lock
// is given back.
template <typename Find, typename Apply>
void applyNeighbour (CMBXCriticalSection& lock, Find find, Apply apply)
{
    CPKItemData* item = nullptr;
    {
        CMBXScopedLock guard (lock);
        item = find();
        if (item != nullptr)
            item->retain();
    }
    if (item != nullptr)
    {
        apply (item);
        item->release();
    }
}
} // namespace

//==================================================================================================
// The current programs and lists

CPKFXData* CPKEffectManager::getCurrentGuitarProgram() const
{
    CMBXScopedLock guard (engineLock);
    return currentGuitarProgram;
}

CPKSieveData* CPKEffectManager::getCurrentSieveProgram() const
{
    CMBXScopedLock guard (engineLock);
    return currentSieveProgram;
}

namespace
{
template <typename Item>
std::shared_ptr<Item> heldBy (Item* item)
{
    if (item == nullptr)
        return {};
    item->retain();
    return std::shared_ptr<Item> (item, [] (Item* p) { p->release(); });
}
} // namespace

std::shared_ptr<CPKFXData> CPKEffectManager::holdCurrentGuitarProgram() const
{
    CMBXScopedLock guard (engineLock);
    return heldBy (currentGuitarProgram);
}

std::shared_ptr<CPKSieveData> CPKEffectManager::holdCurrentSieveProgram() const
{
    CMBXScopedLock guard (engineLock);
    return heldBy (currentSieveProgram);
}

CPKLibData* CPKEffectManager::getGuitarProgramList() const
{
    CMBXScopedLock guard (engineLock);
    return guitarProgramList;
}

CPKLibData* CPKEffectManager::getSieveProgramList() const
{
    CMBXScopedLock guard (engineLock);
    return sieveProgramList;
}

//==================================================================================================
// Guitar programs

bool CPKEffectManager::applyGuitarProgram (CPKLibData* item, bool takeCopy)
{
    if (item == nullptr || ! isGuitarProgramType (typeOf (item)))
        return true;
    if (! CPKLibData::isItemSupported (item))
        return false;

    beginDeferredNotices();
    // The list is kept under the class lock, which is taken before the engine lock everywhere (the
    // engine is built under it), so the list changes before the engine lock is taken.
    setGuitarProgramList (item->parent, false);
    {
        CMBXScopedLock guard (engineLock);
        ready.store (false);

        if (takeCopy)
        {
            auto* copy = dynamic_cast<CPKFXData*> (CPKLibData::duplicateItem (item, item->id));
            if (copy != nullptr)
            {
                copy->parseProgramFromXml();
                if (currentGuitarProgram != nullptr)
                    currentGuitarProgram->release();
                currentGuitarProgram = copy;
                // What a wah or the hold delay took over belongs to the program left: restored into
                // this one, it would replace this program's own assignment, and a wah chosen here
                // would give the pedal that back instead of taking it.
                expPedalStash.valid = false;
                controlPedalStash.valid = false;
            }
        }

        pushProgramStateToUnits();
        ready.store (true);
        noticeOrDefer ([this] (CPKEffectListener& l) { l.guitarProgramChanged (this); });
    }
    endDeferredNotices();
    return true;
}

void CPKEffectManager::pushProgramStateToUnits()
{
    if (currentGuitarProgram == nullptr)
        return;
    auto& state = currentGuitarProgram->currentState;

    // The Tuner keeps its unit and values: its settings are the user's, not the program's.
    for (int m = 1; m < CPKEffectTables::numModules; ++m)
    {
        auto& record = state.modules[static_cast<size_t> (m)];
        auto* unit = getEffect (0, m, record.model);
        const int count = std::clamp (getNumParameterControls (m, record.model), 0, CPKModuleState::maxParams);
        // A program stored with fewer values than its model has (an older or imported program, one
        // from the online place) plays, and is saved, with the model's defaults for the rest.
        for (int k = std::max (record.numParams, 0); k < count && unit != nullptr; ++k)
        {
            float d = 0.0f;
            unit->vendorSpecific (kSelectorParameterInfo, k, &d, static_cast<float> (kFieldDefault));
            record.params[static_cast<size_t> (k)] = static_cast<double> (d);
        }
        record.numParams = count;
        auto& reference = currentGuitarProgram->referenceState.modules[static_cast<size_t> (m)];
        for (int k = 0; k < count; ++k)
        {
            auto& value = record.params[static_cast<size_t> (k)];
            const auto bit = static_cast<uint16_t> (1u << k);
            // A value the file held no number for plays, and is saved, as the parameter's default;
            // as read from the file it is that default too, so it counts as no edit.
            if ((record.unreadParams & bit) != 0)
                value = std::numeric_limits<double>::quiet_NaN();
            value = clampToUnitRange (unit, k, value);
            if ((record.unreadParams & bit) != 0 && (reference.unreadParams & bit) != 0)
            {
                reference.params[static_cast<size_t> (k)] = value;
                reference.unreadParams = static_cast<uint16_t> (reference.unreadParams & ~bit);
            }
            sendUnitValue (unit, k, value);
        }
        record.unreadParams = 0;
        resetUnitSafely (m, unit);
        setModelChange (m, unit);
    }

    // The values reach the selected units before the audio thread can see the update.
    queueChainUpdate (4);

    setExpPedalTarget (state.expPedal.targetModule, state.expPedal.targetParam, -1, false);
    for (int p = 0; p < 2; ++p)
    {
        releaseControlPedalLatch (p);
        setControlPedalTarget (p, state.controlPedals[static_cast<size_t> (p)].target);
        setControlPedalFactor (p, state.controlPedals[static_cast<size_t> (p)].factor);
    }
    auto* level = getEffect (CPKEffectTables::kindProgramLevel, -1, -1);
    if (state.programLevelUnread)
        state.programLevel = std::numeric_limits<double>::quiet_NaN();
    state.programLevel = clampToUnitRange (level, 0, state.programLevel);
    if (state.programLevelUnread && currentGuitarProgram->referenceState.programLevelUnread)
    {
        currentGuitarProgram->referenceState.programLevel = state.programLevel;
        currentGuitarProgram->referenceState.programLevelUnread = false;
    }
    state.programLevelUnread = false;
    sendUnitValue (level, 0, state.programLevel);
}

void CPKEffectManager::setGuitarProgramList (CPKLibData* list, bool onlyIfSameLibrary)
{
    bool changed = false;
    {
        // Class lock, then the engine lock the queries read the list under.
        CMBXScopedLock guard (getClassLock());
        CMBXScopedLock engineGuard (engineLock);
        changed = swapList (guitarProgramList, list, onlyIfSameLibrary);
    }
    if (changed)
        noticeOrDefer ([this, list] (CPKEffectListener& l) { l.guitarProgramListChanged (this, list); });
}

void CPKEffectManager::selectPreviousGuitarProgram()
{
    applyNeighbour (
        engineLock, [this] { return getPreviousGuitarProgram(); },
        [this] (CPKItemData* item) { applyGuitarProgram (item, true); });
}

void CPKEffectManager::selectNextGuitarProgram()
{
    applyNeighbour (
        engineLock, [this] { return getNextGuitarProgram(); },
        [this] (CPKItemData* item) { applyGuitarProgram (item, true); });
}

CPKItemData* CPKEffectManager::getPreviousGuitarProgram() const
{
    CMBXScopedLock guard (engineLock);
    return findAround (guitarProgramList, idOf (currentGuitarProgram), guitarTypes(), false);
}

CPKItemData* CPKEffectManager::getNextGuitarProgram() const
{
    CMBXScopedLock guard (engineLock);
    return findAround (guitarProgramList, idOf (currentGuitarProgram), guitarTypes(), true);
}

juce::Uuid CPKEffectManager::getPreviousGuitarProgramId() const
{
    // The item belongs to the list, which may change once the lock is given back: only its ID
    // leaves the lock.
    CMBXScopedLock guard (engineLock);
    return idOf (getPreviousGuitarProgram());
}

juce::Uuid CPKEffectManager::getNextGuitarProgramId() const
{
    // The item belongs to the list, which may change once the lock is given back: only its ID
    // leaves the lock.
    CMBXScopedLock guard (engineLock);
    return idOf (getNextGuitarProgram());
}

//==================================================================================================
// Sieve programs

void CPKEffectManager::applySieveProgram (CPKLibData* item, bool takeCopy)
{
    if (item == nullptr || ! isSieveProgramType (typeOf (item)))
        return;

    beginDeferredNotices();
    // As for guitar programs: the list (class lock) before the engine lock.
    setSieveProgramList (item->parent, false);
    {
        CMBXScopedLock guard (engineLock);
        ready.store (false);

        if (takeCopy)
        {
            auto* copy = dynamic_cast<CPKSieveData*> (CPKLibData::duplicateItem (item, item->id));
            if (copy != nullptr)
            {
                copy->parseParamsFromXml();
                if (currentSieveProgram != nullptr)
                    currentSieveProgram->release();
                currentSieveProgram = copy;
            }
        }

        if (currentSieveProgram != nullptr)
        {
            auto* canceller = getEffect (CPKEffectTables::kindGuitarCanceller, -1, -1);
            int32_t count = 0;
            if (canceller != nullptr)
                canceller->vendorSpecific (kSelectorCount, kCountProgramParameters, &count, -1.0f);
            auto& sieve = *currentSieveProgram;
            for (int i = 0; i < count; ++i)
            {
                const bool held = i < static_cast<int> (sieve.params.size());
                // A value the file held no number for plays, and is saved, as the default.
                const bool unread = held && i < 32 && (sieve.unreadParams & (1u << i)) != 0;
                const double value = clampToUnitRange (canceller, i, unread ? std::numeric_limits<double>::quiet_NaN()
                                                                            : (held ? sieve.params[static_cast<size_t> (i)] : 0.0));
                if (unread)
                {
                    sieve.params[static_cast<size_t> (i)] = value;
                    if (i < static_cast<int> (sieve.referenceParams.size()))
                        sieve.referenceParams[static_cast<size_t> (i)] = value;
                }
                sendUnitValue (canceller, i, value);
            }
            sieve.unreadParams = 0;
            // Parameter 9 is the algorithm version: every stored value sets it to 2, a program of the
            // first kind plays with version 1.
            if (! currentSieveProgram->isVersion200())
                sendUnitValue (canceller, 9, 1.0);
        }

        ready.store (true);
        noticeOrDefer ([this] (CPKEffectListener& l) { l.sieveProgramChanged (this); });
    }
    endDeferredNotices();
}

void CPKEffectManager::setSieveProgramList (CPKLibData* list, bool onlyIfSameLibrary)
{
    bool changed = false;
    {
        // Class lock, then the engine lock the queries read the list under.
        CMBXScopedLock guard (getClassLock());
        CMBXScopedLock engineGuard (engineLock);
        changed = swapList (sieveProgramList, list, onlyIfSameLibrary);
    }
    if (changed)
        noticeOrDefer ([this, list] (CPKEffectListener& l) { l.sieveProgramListChanged (this, list); });
}

void CPKEffectManager::selectPreviousSieveProgram()
{
    applyNeighbour (
        engineLock, [this] { return getPreviousSieveProgram(); },
        [this] (CPKItemData* item) { applySieveProgram (item, true); });
}

void CPKEffectManager::selectNextSieveProgram()
{
    applyNeighbour (
        engineLock, [this] { return getNextSieveProgram(); },
        [this] (CPKItemData* item) { applySieveProgram (item, true); });
}

CPKItemData* CPKEffectManager::getPreviousSieveProgram() const
{
    CMBXScopedLock guard (engineLock);
    return findAround (sieveProgramList, idOf (currentSieveProgram), sieveTypes(), false);
}

CPKItemData* CPKEffectManager::getNextSieveProgram() const
{
    CMBXScopedLock guard (engineLock);
    return findAround (sieveProgramList, idOf (currentSieveProgram), sieveTypes(), true);
}

juce::Uuid CPKEffectManager::getPreviousSieveProgramId() const
{
    // The item belongs to the list, which may change once the lock is given back: only its ID
    // leaves the lock.
    CMBXScopedLock guard (engineLock);
    return idOf (getPreviousSieveProgram());
}

juce::Uuid CPKEffectManager::getNextSieveProgramId() const
{
    // The item belongs to the list, which may change once the lock is given back: only its ID
    // leaves the lock.
    CMBXScopedLock guard (engineLock);
    return idOf (getNextSieveProgram());
}

//==================================================================================================
// Templates and place

void CPKEffectManager::loadGuitarProgramTemplate (bool apply)
{
    if (! apply)
        return;
    auto* resources = CMBXResource::instance();
    guitarTemplateElement = resources != nullptr ? resources->loadXml ("GuitarProgram_Template", "xml") : nullptr;
    if (guitarTemplateElement == nullptr)
        return;
    CPKLibData* node = CPKLibData::createFromXml (guitarTemplateElement.get());
    if (node == nullptr)
        return;
    if (dynamic_cast<CPKItemData*> (node) != nullptr)
        applyGuitarProgram (node, true);
    node->release();
}

void CPKEffectManager::loadSieveProgramTemplate (bool apply)
{
    if (! apply || currentSieveProgram != nullptr)
        return;
    auto* resources = CMBXResource::instance();
    sieveTemplateElement = resources != nullptr ? resources->loadXml ("SieveProgram_Template", "xml") : nullptr;
    if (sieveTemplateElement == nullptr)
        return;
    CPKLibData* node = CPKLibData::createFromXml (sieveTemplateElement.get());
    if (node == nullptr)
        return;
    if (dynamic_cast<CPKItemData*> (node) != nullptr)
        applySieveProgram (node, true);
    node->release();
}

bool CPKEffectManager::isCurrentGuitarProgramOnline() const
{
    CMBXScopedLock guard (engineLock);
    const juce::XmlElement* element = currentGuitarProgram != nullptr ? currentGuitarProgram->getXml() : nullptr;
    return element != nullptr && CPKXml::getString (*element, "Place") == "Online";
}

bool CPKEffectManager::isCurrentSieveProgramOnline() const
{
    CMBXScopedLock guard (engineLock);
    const juce::XmlElement* element = currentSieveProgram != nullptr ? currentSieveProgram->getXml() : nullptr;
    return element != nullptr && CPKXml::getString (*element, "Place") == "Online";
}
