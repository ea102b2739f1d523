#include "common/engine/CPKEffectManager.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKSieveData.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstEvents.h"

#include <juce_events/juce_events.h>

class CPKEffectManager::RecordingThread : public juce::Thread
{
public:
    explicit RecordingThread (CPKEffectManager& e) : juce::Thread ("CPKEffectManager"), engine (e) {}
    void run() override { engine.serveRecordingRequests (*this); }

private:
    CPKEffectManager& engine;
};

CPKEffectManager::CPKEffectManager()
{
    // Step 5: the audio side starts with no module in the chain and the pickup stage on.
    for (int m = 0; m < numModules; ++m)
    {
        inChain[static_cast<size_t> (m)].store (false);
        modelChangeFlags[static_cast<size_t> (m)].store (false);
        processingOrder[static_cast<size_t> (m)].store (0);
    }

    try
    {
        createEffectInstances();
    }
    catch (...)
    {
        // The destructor does not run for a throwing constructor: free what exists.
        for (auto& list : modelLists)
            for (auto* u : list.units)
                delete u;
        for (auto* u : mixers.units)
            delete u;
        for (auto* u : singleUnits)
            delete u;
        throw;
    }

    // Units tell the host callback which engine they belong to through their handle's host field.
    auto markOwner = [this] (AEffect* handle)
    {
        if (handle != nullptr)
            handle->user = this;
    };
    for (auto& list : modelLists)
        for (auto* h : list.handles)
            markOwner (h);
    for (auto* h : mixers.handles)
        markOwner (h);
    for (auto* h : singleHandles)
        markOwner (h);

    // Step 8: each module runs the unit of its model 0 until a program says otherwise.
    for (int m = 0; m < numModules; ++m)
    {
        const auto i = static_cast<size_t> (m);
        activeUnits[i].store (getEffect (0, m, 0));
        processingOrder[i].store (m);
        const auto* row = CPKEffectTables::module (m);
        stereo[i] = row != nullptr && row->IsStereo != 0;
    }
    // The count-in listens only while a recording is armed.
    if (auto* countIn = singleUnits[unitCountIn])
        countIn->suspend();

    loadClickSounds();
    // The voicing starts from HD-ROOM's defaults: zeros lie outside some of its ranges, so a
    // voicing saved before every parameter was touched could not be loaded back.
    loadCalyxDefaults();

    loadGuitarProgramTemplate (true);
    loadSieveProgramTemplate (true);
    loadTunerSettings();
    loadPickupSelectorSettings();
    loadMetronomeSettings();
    loadSieveBypassSetting();
    loadVocalEchoSettings();
    loadLoudnessSettings();
    loadMixerSettings();
    loadCountInSettings();

    // The thread that serves the count-in's start note runs for the engine's life.
    recordingThread = std::make_unique<RecordingThread> (*this);
    recordingThread->startThread();
}

CPKEffectManager::~CPKEffectManager()
{
    selfToken->store (nullptr);
    stopRecordingThread();

    saveTunerSettings();
    savePickupSelectorSettings();
    saveMetronomeSettings();
    saveSieveBypassSetting();
    saveVocalEchoSettings();
    saveLoudnessSettings();
    saveMixerSettings();
    saveCountInSettings();

    for (auto& list : modelLists)
        while (! list.units.empty())
        {
            delete list.units.back();
            list.units.pop_back();
        }
    while (! mixers.units.empty())
    {
        delete mixers.units.back();
        mixers.units.pop_back();
    }
    for (auto& u : singleUnits)
    {
        delete u;
        u = nullptr;
    }
    for (auto& list : modelLists)
        list.handles.clear();
    mixers.handles.clear();
    singleHandles.fill (nullptr);

    if (currentGuitarProgram != nullptr)
        currentGuitarProgram->release();
    if (currentSieveProgram != nullptr)
        currentSieveProgram->release();
    if (guitarProgramList != nullptr)
        guitarProgramList->release();
    if (sieveProgramList != nullptr)
        sieveProgramList->release();
}

int CPKEffectManager::listIndexOf (int module) noexcept
{
    switch (module)
    {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 6: return 4;
        case 7: return 5;
        case 8: return 6;
        default: return -1;
    }
}

CPKEffectManager::UnitList* CPKEffectManager::modelListOf (int module) noexcept
{
    const int i = listIndexOf (module);
    return i < 0 ? nullptr : &modelLists[static_cast<size_t> (i)];
}

const CPKEffectManager::UnitList* CPKEffectManager::modelListOf (int module) const noexcept
{
    const int i = listIndexOf (module);
    return i < 0 ? nullptr : &modelLists[static_cast<size_t> (i)];
}

void CPKEffectManager::queueChainUpdate (int /*reason*/)
{
    CMBXScopedLock guard (engineLock);
    pendingUpdates.fetch_add (1);
}

// ---- Count-in and recording start -------------------------------------------------------------

VstIntPtr CPKEffectManager::hostCallback (AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (opcode != audioMasterProcessEvents || ptr == nullptr)
        return 0;
    const auto* events = static_cast<const VstEvents*> (ptr);
    if (events->numEvents <= 0 || events->events[0] == nullptr || events->events[0]->type != kVstMidiType)
        return 0;
    const auto* midi = reinterpret_cast<const VstMidiEvent*> (events->events[0]);
    const auto status = static_cast<unsigned char> (midi->midiData[0]);
    const auto key = static_cast<unsigned char> (midi->midiData[1]);
    const auto velocity = static_cast<unsigned char> (midi->midiData[2]);
    if (status != 0x90 || key != 0x5A || velocity != 0x7F)
        return 0;

    auto* engine = effect != nullptr && effect->user != nullptr ? static_cast<CPKEffectManager*> (effect->user)
                                                                : instance();
    if (engine != nullptr)
        engine->startRecordingRequest.store (true);
    return 0;
}

void CPKEffectManager::serveRecordingRequests (juce::Thread& thread)
{
    while (! thread.threadShouldExit())
    {
        if (! startRecordingRequest.exchange (false))
        {
            // Polled rather than signalled: the audio thread that raises the request may not take
            // the lock a signal needs. The short period only matters while a count-in is armed.
            thread.wait (countInArmedRequest.load() ? 1 : 20);
            continue;
        }
        // The count-in has done its job; a new take needs a new arming.
        countInArmedRequest.store (false);
        std::function<void()> starter;
        {
            std::lock_guard<std::mutex> guard (starterMutex);
            starter = recordingStarter;
        }
        if (starter)
            starter();
    }
}

void CPKEffectManager::stopRecordingThread()
{
    countInArmedRequest.store (false);
    if (recordingThread != nullptr)
        recordingThread->stopThread (-1);
}

void CPKEffectManager::setRecordingStarter (std::function<void()> starter)
{
    std::lock_guard<std::mutex> guard (starterMutex);
    recordingStarter = std::move (starter);
}

void CPKEffectManager::loadCountInSettings()
{
    auto* prefs = CPKPreferences::instance();
    const double threshold = prefs != nullptr ? prefs->getRecordingThreshold() : (double) 0.53f;
    const int volume = prefs != nullptr ? prefs->getCountVolume() : 90;
    const int timing = prefs != nullptr ? prefs->getRecordingTiming() : 0;
    setParameterValue (CPKEffectTables::kindCountIn, 0, threshold, -1, true);
    setParameterValue (CPKEffectTables::kindCountIn, 1, (double) volume, -1, true);
    setParameterValue (CPKEffectTables::kindCountIn, 2, (double) timing, -1, true);
}

void CPKEffectManager::saveCountInSettings()
{
    auto* prefs = CPKPreferences::instance();
    auto* unit = getEffect (CPKEffectTables::kindCountIn, -1, -1);
    if (prefs == nullptr || unit == nullptr)
        return;
    float values[3] = { 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 3; ++i)
        unit->vendorSpecific (1, i, &values[i], -1.0f);
    prefs->setRecordingThreshold ((double) values[0]);
    prefs->setCountVolume ((int) values[1]);
    prefs->setRecordingTiming ((int) values[2]);
}

// ---- Events from the device thread ------------------------------------------------------------

void CPKEffectManager::setMessagePoster (std::function<void (std::function<void()>)> poster)
{
    std::lock_guard<std::mutex> guard (posterMutex);
    messagePoster = std::move (poster);
}

void CPKEffectManager::postToMessageThread (std::function<void()> fn)
{
    std::function<void (std::function<void()>)> poster;
    {
        std::lock_guard<std::mutex> guard (posterMutex);
        poster = messagePoster;
    }
    if (poster)
    {
        poster (std::move (fn));
        return;
    }
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return; // no message loop: nothing could apply the event safely
    if (mm->isThisTheMessageThread())
    {
        fn();
        return;
    }
    juce::MessageManager::callAsync ([fn = std::move (fn)] { fn(); });
}

void CPKEffectManager::setExpPedalPosition (int position)
{
    // Only the latest position matters: one posted event at a time carries whatever is newest.
    pendingExpPedalPosition.store (juce::jlimit (0, 127, position));
    if (expPedalPostPending.exchange (true))
        return;
    postToMessageThread (
        [token = selfToken]
        {
            auto* engine = token->load();
            if (engine == nullptr)
                return;
            engine->expPedalPostPending.store (false);
            const int latest = engine->pendingExpPedalPosition.load();
            if (latest >= 0)
                engine->applyExpPedalPosition (latest);
        });
}

void CPKEffectManager::toggleControlPedal (int pedal)
{
    if (pedal < 0 || pedal > 1)
        return;
    postToMessageThread (
        [token = selfToken, pedal]
        {
            if (auto* engine = token->load())
                engine->applyControlPedalToggle (pedal);
        });
}
