#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Turns a finished raw recording (".pcm": headerless signed 16-bit little-endian stereo frames at
// 44100 Hz) into the file format the user chose. The conversion reads the source in chunks on a worker
// thread behind a modal progress window with a Cancel button; a subclass writes the target.
//
// No recording is lost: the target is written under a temporary name beside the destination and
// moved there only when it is complete and closed without error; the source is deleted (when asked)
// only after that; Cancel, a write or encode error and a full disk keep the source and are reported.
class CPKAudioFileConverter
{
public:
    enum class Outcome
    {
        notRun,
        completed, // the destination is complete
        cancelled, // stopped by the user; what was converted so far is at the destination
        failed     // a read, write or encode error; see getErrorText
    };

    static constexpr int chunkFrames = 32768;
    static constexpr double sampleRate = 44100.0;
    static constexpr int numChannels = 2;

    // [message] Stops a running conversion and waits for it; deletes the source when that was asked
    // for and the conversion completed.
    virtual ~CPKAudioFileConverter();

    CPKAudioFileConverter (const CPKAudioFileConverter&) = delete;
    CPKAudioFileConverter& operator= (const CPKAudioFileConverter&) = delete;

    // Whether the target could be set up; the factory gives no converter otherwise.
    virtual bool isOpen() const = 0;

    // [message] Shows the modal progress window and converts on a worker thread at `priority`. True
    // when the conversion completed; false when it was cancelled or failed (getOutcome tells which).
    bool runThread (int priority = 5);

    // [any] The same conversion without a window, on the calling thread. `shouldStop` is asked between
    // chunks; `progress` gets the converted share (0 … 1).
    Outcome convert (const std::function<bool()>& shouldStop = {}, const std::function<void (double)>& progress = {});

    // [before the conversion] Where the source frames come from: by default the raw file is decoded
    // here; the program reads it through its raw-PCM player. Returns the frames delivered, fewer
    // than asked only at the end.
    using FrameReader = std::function<int (float** channels, int frames)>;
    void setFrameReader (FrameReader reader) { frameReader = std::move (reader); }

    // [before the conversion] A box that runThread shows once the user cancelled in the window (its
    // title and message as text keys, with the English texts for a missing table); none when unset.
    struct Notice
    {
        const char* titleKey = nullptr;
        const char* messageKey = nullptr;
        const char* englishTitle = "";
        const char* englishMessage = "";
    };
    void setCancelNotice (const Notice& notice) { cancelNotice = notice; }

    Outcome getOutcome() const noexcept { return outcome.load(); }
    // Empty unless the conversion failed.
    juce::String getErrorText() const;
    const juce::String& getSourcePath() const noexcept { return sourcePath; }
    const juce::String& getDestinationPath() const noexcept { return destinationPath; }
    int64_t getFramesConverted() const noexcept { return framesConverted.load(); }
    // The source's length in frames (its size / 4).
    int64_t getSourceFrames() const noexcept { return sourceFrames; }

    // Whether `file` is named as the temporary file a conversion writes its target under.
    static bool isTemporaryFile (const juce::File& file);

protected:
    CPKAudioFileConverter (const juce::String& sourcePath, const juce::String& destinationPath, bool deleteSource);

    // The file the subclass creates and writes; moved to the destination once complete.
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    // [worker] Appends frames; false (with a reason through setError) on a write or encode error.
    virtual bool writeFrames (float** channels, int frames) = 0;
    // [worker] Completes and closes the target; false on an error.
    virtual bool finishTarget() = 0;

    void setError (const juce::String& text);

private:
    Outcome runConversion (const std::function<bool()>& shouldStop, const std::function<void (double)>& progress);

    const juce::String sourcePath;
    const juce::String destinationPath;
    const juce::File temporary;
    const bool deleteSource;
    int64_t sourceFrames = 0;
    std::vector<float> storage;
    std::vector<float*> channelPointers;
    std::vector<uint8_t> rawChunk;
    FrameReader frameReader;
    Notice cancelNotice;
    std::atomic<Outcome> outcome { Outcome::notRun };
    std::atomic<int64_t> framesConverted { 0 };
    std::atomic<bool> running { false };
    mutable juce::CriticalSection errorLock;
    juce::String errorText;
};
