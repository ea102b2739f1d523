#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class CPKAudioPlayer;
class CPKAudioPlayerCreator;
class CPKLibData;

class CPKAudioPlayerCreatorListener
{
public:
    virtual ~CPKAudioPlayerCreatorListener() = default;
    // [creator's thread] The listener owns the player from here on; its reader thread runs.
    virtual void playerCreated (CPKAudioPlayerCreator* creator, CPKAudioPlayer* player, bool flag) = 0;
    // [creator's thread]
    virtual void playerCreationFailed (CPKAudioPlayerCreator* creator, const juce::String& message) = 0;
};

// Builds a player for a file or a song item on a thread of its own, so that opening and pre-reading
// a file never holds up the caller; one shot. It starts itself, and when done hands itself to the
// task manager, which deletes it once it has stopped. Without a task manager it stays its caller's
// to delete (isHandedOver tells).
class CPKAudioPlayerCreator : public juce::Thread
{
public:
    CPKAudioPlayerCreator (const juce::String& path, CPKAudioPlayerCreatorListener* listener, double sampleRate, bool flag);
    // Holds one count on `item` until destroyed; a song item's file is resolved here.
    CPKAudioPlayerCreator (CPKLibData* item, CPKAudioPlayerCreatorListener* listener, double sampleRate, bool flag);
    ~CPKAudioPlayerCreator() override;

    const juce::String& getPath() const noexcept { return path; }
    bool isHandedOver() const noexcept { return handedOver.load(); }

    void run() override;

private:
    void resolvePath();

    CPKLibData* item = nullptr;
    juce::String path;
    CPKAudioPlayerCreatorListener* listener = nullptr;
    double sampleRate = 44100.0;
    bool flag = false;
    std::atomic<bool> handedOver { false };
};
