#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstddef>
#include <cstdint>

// The block-start protocol of the table models that keep their running state in the DspBlock: a
// reset or a restore of the defaults travels as a serial in the parameters (p), and the audio thread
// answers it at the start of its next block, on the running state (r) it owns, before the model's
// own processAudio runs. So a reset never races the block routine, and no model writes it again.
//
// State is { Params p; Running r; }. Params starts its serials as `resetSerial, defaultsSerial`;
// Running has `seenReset, seenDefaults` and says in keepAcrossReset what outlives a reset (the
// smoothed values, so that a reset does not jump the knobs' ramps); everything else starts at zero.
template <typename State> class CNQFXStatefulModelVst : public CNQFXTableModelVst
{
public:
    using Params = decltype (State::p);
    using Running = decltype (State::r);

    // The live state with every change made so far taken, for tests and tools.
    const State& inspectState() const noexcept { return takenLiveState<State>(); }

    void loadDefaults() noexcept override
    {
        ++params->defaultsSerial;
        CNQFXTableModelVst::loadDefaults();
    }

protected:
    // `memory`, when given, is forgotten by every reset; it may be a member still to be built.
    CNQFXStatefulModelVst (audioMasterCallback audioMaster, const TableModelSpec& spec, SampleRing* memory = nullptr)
        : CNQFXTableModelVst (audioMaster, spec, OwnDspBlock{}), forgottenMemory (memory)
    {
        params = &createUnitDspBlock<State> (offsetof (State, r))->p;
        *params = Params{};
    }

    // [audio] The model's signal path, on the settings handed over and the running state it owns,
    // once the block start has answered any reset; inputs are already cleared of tiny samples.
    virtual void processAudio (const Params& p, Running& r, float** in, float** out, VstInt32 frames) noexcept = 0;

    // [audio] The state the block routine runs on.
    State& runningState() const noexcept { return *liveState<State>(); }

    // [audio] After a restore of the defaults has cleared the running state: what the model keeps
    // of what ran before (`before`).
    virtual void defaultsRestored (const Running& before, const Params& p, Running& r) const noexcept {}

    void clearSignalState() noexcept override { ++params->resetSerial; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

    Params* params = nullptr; // the design copy's parameters

private:
    void processAudio (float** in, float** out, VstInt32 frames) noexcept final
    {
        State& state = runningState();
        processAudio (state.p, state.r, in, out, frames);
    }

    void startBlock() noexcept final
    {
        State& state = runningState();
        const Params& p = state.p;
        Running& r = state.r;
        if (r.seenDefaults != p.defaultsSerial)
        {
            const Running before = r;
            r = Running{};
            defaultsRestored (before, p, r);
            r.seenDefaults = p.defaultsSerial;
            r.seenReset = p.resetSerial - 1; // restored defaults reset the memories too
        }
        if (r.seenReset != p.resetSerial)
        {
            const Running kept = r;
            r = Running{};
            r.keepAcrossReset (kept);
            r.seenDefaults = kept.seenDefaults;
            r.seenReset = p.resetSerial;
            if (forgottenMemory != nullptr)
                forgottenMemory->forget();
        }
    }

    SampleRing* const forgottenMemory;
};
