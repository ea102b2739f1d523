#pragma once

// Changes the tempo and the pitch of a two-channel stream block by block for the player's audio
// callback. The caller asks how many input frames the next block needs, hands over exactly those,
// and receives exactly the block's frame count back. The output is aligned with the input: output
// frame k of a run started by `reset` is input moment k × tempo, so the heard music stays where the
// player's position says it is. The stretcher's own start delay is absorbed inside.
//
// Every call belongs to one thread at a time (the audio thread, or a control thread while the
// audio thread keeps away); none allocates, locks or does I/O after construction.
class CPKTimeStretcher
{
public:
    static constexpr int maxChannels = 2;

    virtual ~CPKTimeStretcher() = default;

    // [audio] Output duration to input duration (1 / tempo) and the pitch factor, both kept in
    // [0.5, 2]; a value that is not a number is ignored. Applied from the next block on.
    virtual void setFactors (float stretchRatio, float pitch) noexcept = 0;
    // [audio] Input frames the next `process` of `outFrames` frames consumes.
    virtual int getFramesNeeded (int outFrames) noexcept = 0;
    // [audio] Position in the input, in input frames since `reset`, of the output produced so far;
    // frames fed minus this is what was fed and not yet heard.
    virtual int getInputPosition() const noexcept = 0;
    // [audio] Takes `inFrames` frames (as `getFramesNeeded` said) and writes exactly `outFrames`.
    virtual void process (const float* const* in, int inFrames, float* const* out, int outFrames) noexcept = 0;
    // [audio or control] Forgets all buffered input; the next block starts from silence.
    virtual void reset() noexcept = 0;
    // Largest block `process` accepts.
    virtual int getMaxBlockFrames() const noexcept = 0;
};
