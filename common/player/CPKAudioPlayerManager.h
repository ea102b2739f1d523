#pragma once

#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/player/CPKAudioProcessRecorder.h"
#include "common/player/CPKSeqPlayer.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>

class CPKDataProvider;

// The music player: the current song, its transport, loop region and marker sequence, and the
// service thread that reads ahead. Playback itself arrives with the player's own work; this holds
// the state the rest of the program reads and sets.
class CPKAudioPlayerManager : public CMBXSingleton<CPKAudioPlayerManager>,
                              public CMBXListenerOwner<CPKAudioPlayerManagerListener>,
                              public CPKAudioProcessRecorder,
                              public juce::Thread
{
public:
    // Reads Player/Settings and starts the service thread.
    CPKAudioPlayerManager();
    ~CPKAudioPlayerManager() override;

    CMBXCriticalSection& getLock() override { return playerLock; }

    // [message] Set once by start-up.
    void setDataProvider (CPKDataProvider* provider) noexcept { dataProvider = provider; }
    CPKDataProvider* getDataProvider() const noexcept { return dataProvider; }

    void saveSettings();
    void stop();
    void unloadSong();

    bool hasNoSong() const;
    juce::Uuid getCurrentSongId() const;
    double getPosition() const;
    double getLoopStart() const;
    double getLoopEnd() const;
    double getSongLength() const;
    bool isLoopEnabled() const;
    int getRepeatMode() const;
    void setLoopStart (double seconds);
    void setLoopEnd (double seconds);
    void setLoopEnabled (bool enabled);
    void setRepeatMode (int mode);
    void setPosition (double seconds);
    int mapMarkerIndexSkippingLoop (int n);
    CPKSeqPlayer::Marker* getMarkerAt (int index);
    int indexOfMarker (const juce::Uuid& id);
    void selectMarker (int index, bool exclusive);
    CPKSeqPlayer* getSeqPlayer() const noexcept { return seqPlayer.get(); }

    // Write the song's loop region and markers, pitch and tempo into its library item; nothing when
    // there is no data provider or no such song item.
    void saveLoopAndMarkersToSong (const juce::Uuid& songId, CPKSeqPlayer* sequence);
    void savePitchToSong (const juce::Uuid& songId);
    void saveTempoToSong (const juce::Uuid& songId);

    // Makes a song current without audio (for the parts that only need its state).
    void setCurrentSong (const juce::Uuid& id, double lengthSeconds);

    void run() override;

    // [audio] Fills the two channels with the next frames of the song; silence while nothing plays.
    // Virtual so that the audio processor reaches it without linking the player.
    virtual void processAudioBlock (float** channels, int frames) noexcept;

private:
    void moveLoopMarker (int flag, double seconds);

    CMBXCriticalSection playerLock;
    CPKDataProvider* dataProvider = nullptr;
    std::unique_ptr<CPKSeqPlayer> seqPlayer;
    juce::Uuid currentSong { juce::Uuid::null() };
    double position = 0.0, loopStart = 0.0, loopEnd = 0.0, songLength = 0.0;
    bool loopEnabled = false, shuffle = false, autoChange = true, pitchChange = false, tempoChange = false;
    int repeatMode = 0;
    double pitch = 0.0, tempo = 100.0;
    bool playing = false;
};
