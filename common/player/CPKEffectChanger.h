#pragma once

#include "common/player/CPKSeqPlayer.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <optional>

class CPKDataProvider;
class CPKEffectManager;
class CPKLibData;

// Switches the programs that song markers name, on a thread of its own so that neither the player's
// thread nor the audio thread waits for a program to load. Only the latest switch matters: a newer
// one replaces a switch still waiting. Programs of markers ahead are looked up in advance and kept
// until the song changes.
class CPKEffectChanger : public juce::Thread, public CPKMarkerProgramSink
{
public:
    struct Switch
    {
        juce::Uuid effectId { juce::Uuid::null() };
        juce::Uuid sieveId { juce::Uuid::null() };
        int sieveOnOff = 0; // 0 keep, 1 on, 2 off
    };
    // How a switch is carried out; by default through the effect engine and the data provider.
    using Applier = std::function<void (const Switch&)>;

    CPKEffectChanger();
    ~CPKEffectChanger() override;

    // [message] Where programs are found and applied; may change while the thread runs. On return the
    // thread no longer touches the old targets, and the programs looked up ahead from the old provider
    // were given back to it, so the caller may then let the old ones go.
    void setTargets (CPKEffectManager* engine, CPKDataProvider* provider);
    void setApplier (Applier a) { applier = std::move (a); }

    // [any] Queue a switch; replaces one that waits.
    void applyMarkerPrograms (const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff) override;
    // [any] Look programs up ahead of their marker.
    void prepareMarkerPrograms (const juce::Uuid& effectId, const juce::Uuid& sieveId) override;
    // [any] Forget what was looked up (a new song).
    void clearPrepared();

    // [any] Switches carried out so far (tests and the debug view read it).
    int getAppliedCount() const noexcept { return applied.load(); }

private:
    void run() override;
    // The two below run with targetsLock held.
    void applyThroughEngine (const Switch& s);
    CPKLibData* findProgram (const juce::Uuid& id);
    void releasePrepared();

    std::mutex queueLock; // guards the fields below; held only to copy a switch in or out
    std::optional<Switch> waiting;
    std::vector<juce::Uuid> toPrepare;
    bool clearRequested = false;

    // Guards engine, provider and prepared. The changer's thread holds it for as long as it uses them
    // (a lookup or one switch), which is what lets setTargets promise the old ones are free on return.
    std::mutex targetsLock;
    CPKEffectManager* engine = nullptr;
    CPKDataProvider* provider = nullptr;
    // Programs looked up ahead, one count held on each, taken from `provider`.
    std::vector<CPKLibData*> prepared;
    Applier applier;
    juce::WaitableEvent wake;
    std::atomic<int> applied { 0 };
};
