/*
 * Callers leave work in a small queue and the changer's thread carries it out: first lookups
 * through the provider, then at most one switch per pass, through the applier if one is set or
 * else the engine. queueLock covers the handover and targetsLock the use of the targets. The loop
 * never holds both, so queueing does not wait for a load.
 */
#include "common/player/CPKEffectChanger.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"

CPKEffectChanger::CPKEffectChanger() : juce::Thread ("CPKEffectChanger") {}

CPKEffectChanger::~CPKEffectChanger()
{
    // The signal ends a wait in run() early, and -1 waits without limit for the thread, so
    // releasePrepared() runs after its last lookup.
    signalThreadShouldExit();
    wake.signal();
    stopThread (-1);
    std::lock_guard<std::mutex> g (targetsLock);
    releasePrepared();
}

void CPKEffectChanger::setTargets (CPKEffectManager* e, CPKDataProvider* p)
{
    std::lock_guard<std::mutex> g (targetsLock);
    // Must come before provider is replaced: releasePrepared() hands the items to whatever
    // provider points to at that moment.
    if (p != provider)
        releasePrepared();
    engine = e;
    provider = p;
}

void CPKEffectChanger::releasePrepared()
{
    if (provider != nullptr)
        for (auto* item : prepared)
            provider->releaseItem (item);
    prepared.clear();
}

void CPKEffectChanger::applyMarkerPrograms (const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff)
{
    {
        std::lock_guard<std::mutex> g (queueLock);
        waiting = Switch { effectId, sieveId, sieveOnOff };
    }
    wake.signal();
}

void CPKEffectChanger::prepareMarkerPrograms (const juce::Uuid& effectId, const juce::Uuid& sieveId)
{
    {
        std::lock_guard<std::mutex> g (queueLock);
        for (const auto& id : { effectId, sieveId })
            if (! id.isNull() && toPrepare.size() < 64)
                toPrepare.push_back (id);
    }
    wake.signal();
}

void CPKEffectChanger::clearPrepared()
{
    {
        std::lock_guard<std::mutex> g (queueLock);
        // Ids queued before the clear are dropped here. Ids queued after it survive, since run()
        // clears before it looks up.
        clearRequested = true;
        toPrepare.clear();
    }
    wake.signal();
}

CPKLibData* CPKEffectChanger::findProgram (const juce::Uuid& id)
{
    for (auto* item : prepared)
        if (item->id == id)
            return item;
    if (provider == nullptr || id.isNull())
        return nullptr;
    provider->lock();
    auto* item = provider->acquireItem (id, juce::Uuid::null());
    provider->unlock();
    if (item != nullptr)
        prepared.push_back (item);
    return item;
}

void CPKEffectChanger::applyThroughEngine (const Switch& s)
{
    if (engine == nullptr)
        return;
    // A null or unknown id gives no program, so that part of the switch is skipped.
    if (auto* program = findProgram (s.effectId))
        engine->applyGuitarProgram (program, true);
    if (auto* program = findProgram (s.sieveId))
        engine->applySieveProgram (program, true);
    if (s.sieveOnOff == 1)
        engine->enableSieve (false);
    else if (s.sieveOnOff == 2)
        engine->bypassSieve (false);
}

void CPKEffectChanger::run()
{
    while (! threadShouldExit())
    {
        std::optional<Switch> next;
        std::vector<juce::Uuid> lookUp;
        bool clear = false;
        {
            // Swapping empties the queue in one step, so callers can refill it while this pass
            // loads.
            std::lock_guard<std::mutex> g (queueLock);
            next.swap (waiting);
            lookUp.swap (toPrepare);
            std::swap (clear, clearRequested);
        }
        if (clear || ! lookUp.empty())
        {
            std::lock_guard<std::mutex> g (targetsLock);
            if (clear)
                releasePrepared();
            for (const auto& id : lookUp)
                findProgram (id);
        }
        if (next.has_value())
        {
            if (applier)
                applier (*next);
            else
            {
                std::lock_guard<std::mutex> g (targetsLock);
                applyThroughEngine (*next);
            }
            applied.fetch_add (1);
        }
        // Work queued since the swap has already signalled wake, so this wait then returns at once
        // instead of after a second.
        if (! next.has_value() && lookUp.empty() && ! clear)
            wake.wait (1000);
    }
}
