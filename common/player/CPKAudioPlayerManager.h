#pragma once

#include "common/audio/CPKAudioBlockSource.h"
#include "common/audio/CPKAudioProcessRecorder.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/player/CPKSeqPlayer.h"
#include "common/player/CPKSongOpenNote.h"
#include "common/player/CPKTakeFiling.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXRingBuffer.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <semaphore.h>
#include <vector>

namespace plektra::platform
{
struct FolderCheck;
}

class AudioEffectX;
class CAudioFilePlayerPcmOutput;
class CAudioPlayerInput;
class CPKAudioRecorder;
class CPKDataProvider;
class CPKEffectChanger;
class CPKEffectManager;
class CPKLibData;
class CPKTimeStretcher;
class CRealTimeFsConverterPcmOutput;

// The music player: plays one library song along with the guitar. The message thread loads songs
// and drives the transport; the manager's own thread puts songs into the file player, applies seeks
// and keeps two rings of read-ahead music filled (plain, and through the Sieve unit); the audio
// thread takes the ring that matches the Sieve switch, changes tempo and pitch and moves the
// position. The audio thread only try-locks the block lock (a block it cannot take is silent and
// moves nothing) and wakes the manager's thread through a semaphore, which never blocks.
//
// Lock order: the player lock (this singleton's class lock) before the block lock, and before the
// library lock. Values the audio thread reads are atomics.
class CPKAudioPlayerManager : public CMBXSingleton<CPKAudioPlayerManager>,
                              public CMBXListenerOwner<CPKAudioPlayerManagerListener>,
                              public juce::Thread,
                              public juce::MessageListener,
                              public CPKSeqPlayerListener,
                              public CPKAudioProcessRecorder,
                              public CPKAudioBlockSource
{
public:
    static constexpr double outputRate = 44100.0;
    static constexpr int maxBlock = 512;          // the stretcher's block; longer device blocks are split
    static constexpr int largestRead = 9216;      // one read from the file player
    static constexpr int fillGoal = 18432;        // no read while the plain ring holds this much
    static constexpr int stretchBufferFrames = 17408;
    static constexpr int switchDistance = 8196;
    static constexpr int loopFadeFrames = 441;    // 10 ms equal-power cross-fade at a loop wrap
    static constexpr int stopMessageCode = 123456;

    // The program's player: the effect engine's Sieve unit, the stretcher over the library.
    CPKAudioPlayerManager();
    // A player over the given engine (may be null: plain music, no Sieve) and stretcher; tests use
    // it with the fake stretcher.
    CPKAudioPlayerManager (CPKEffectManager* engine, std::unique_ptr<CPKTimeStretcher> stretcher);
    ~CPKAudioPlayerManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }
    // Listeners of the player, not of its thread.
    using CMBXListenerOwner<CPKAudioPlayerManagerListener>::addListener;
    using CMBXListenerOwner<CPKAudioPlayerManagerListener>::removeListener;

    // ---- settings and wiring [message]
    void setDataProvider (CPKDataProvider* provider);
    CPKDataProvider* getDataProvider() const noexcept { return dataProvider; }
    void loadSettings();
    void saveSettings();
    void onSettingsSaved() {}
    void initRecordingFormat();
    // How the menu learns which commands are usable (command ID, enabled); set by the program.
    void setCommandStateSink (std::function<void (int, bool)> sink);
    // Whether the library offers a song to play (the Play command while stopped).
    void setSongAvailabilityQuery (std::function<bool()> query) { songAvailable = std::move (query); }
    // Shows a warning with the texts of two string-table keys, the message's "***" replaced by
    // `fills` in order; set by the program. Never called with a lock of the player held.
    using AlertSink = std::function<void (const char* titleKey, const char* messageKey, const juce::StringArray& fills)>;
    void setAlertSink (AlertSink sink) { alertSink = std::move (sink); }
    void updateCommandStates();
    CPKEffectChanger& getEffectChanger() noexcept { return *effectChanger; }

    // ---- transport [message; startRecordingAndPlay also the engine's count-in thread]
    void startRecordingAndPlay();
    void pause();
    void stop();
    void togglePlayPause();
    void togglePlayPauseRecording();
    void seekBackAndPlay (double seconds);
    double setPosition (double seconds);
    double setPositionPercent (double percent);
    double getPosition() const noexcept { return position.load(); }
    double getPositionPercent() const noexcept;
    double getSongLength() const noexcept { return songLength.load(); }
    int getPlayState() const noexcept { return playState.load(); }
    int getRecordState() const noexcept { return recordState.load(); }
    bool isRecordIdle() const noexcept { return recordState.load() == 0; }
    int getTransportDisplayState() const noexcept;
    void setPlayState (int state, bool force);
    void setRecordState (int state, bool force);
    void setHoldFlag() noexcept;
    void clearHoldFlag() noexcept { holdFlag.store (false); }
    void setTempo (double tempo) noexcept;
    double getTempo() const noexcept { return tempo.load(); }
    double getStretchRatio() const noexcept { return stretchRatio.load(); }
    void setPitch (double pitch) noexcept;
    double getPitch() const noexcept { return pitch.load(); }
    void setTempoChangeEnabled (bool on) noexcept;
    bool isTempoChangeEnabled() const noexcept { return tempoChangeOn.load(); }
    void setPitchChangeEnabled (bool on) noexcept;
    bool isPitchChangeEnabled() const noexcept { return pitchChangeOn.load(); }
    void setLoopEnabled (bool on);
    void toggleLoop() { setLoopEnabled (! isLoopEnabled()); }
    double setLoopStart (double seconds);
    double setLoopEnd (double seconds);
    bool isLoopEnabled() const noexcept { return loopOn.load(); }
    double getLoopStart() const noexcept { return loopStart.load(); }
    double getLoopEnd() const noexcept { return loopEnd.load(); }
    double getOutputSampleRate() const noexcept { return outputRate; }
    // The device's rate [while the device is stopped: the device manager sets it before each start].
    // The music is made at 44.1 kHz (the Sieve works on it there); at any other device rate it is
    // converted on its way out.
    void setDeviceSampleRate (double rate) override;
    double getDeviceSampleRate() const noexcept { return deviceRate.load(); }
    int getLatency() const noexcept { return latency; }

    // ---- songs and the source list [message; selectNextSong also the manager's thread]
    bool loadSong (CPKLibData* entry, bool autoplay);
    // Parks an already opened input as the pending song (the player owns it from here on); the
    // thread takes it over. `item` may be null (no marker storage).
    void loadInput (std::unique_ptr<CAudioPlayerInput> input, CPKLibData* item, const juce::Uuid& songId,
                    const juce::Uuid& originalId, bool autoplay, double lengthOverride = -1.0);
    void unloadSong();
    bool selectNextSong (juce::Uuid songId, bool play);
    bool selectPreviousSong (juce::Uuid songId, bool play);
    void playNextSong();
    void playPreviousOrRewind();
    void setSourceList (CPKLibData* list, bool onlyIfSameList);
    CPKLibData* getSourceList() const noexcept { return sourceList; }
    juce::Uuid getSourceListKey() const;
    CPKLibData* findNextSong (const juce::Uuid& songId) const;
    CPKLibData* findPreviousSong (const juce::Uuid& songId) const;
    juce::Uuid getNextSongId() const;
    juce::Uuid getPreviousSongId() const;
    juce::Uuid getCurrentSongId() const;
    juce::Uuid getCurrentSongOriginalId() const;
    bool hasNoSong() const { return getCurrentSongId().isNull(); }
    void setRepeatMode (int mode);
    void cycleRepeatMode();
    int getRepeatMode() const noexcept { return repeatMode.load(); }
    void toggleShuffle();
    void setShuffle (bool on);
    bool isShuffleOn() const noexcept { return shuffle.load(); }
    // Set when a load failed, with what failed; empty otherwise (the transport pane shows it).
    juce::String getLastLoadError() const;
    // Why the last load failed (none after a load that worked): what the user is told depends on it.
    SongOpenFailure getLastLoadFailure() const;
    // The system's errno when the last song's file could not even be opened for reading (0: none).
    int getLastLoadRefusal() const;
    // What opens a song's file (openSongFile unless set), and how long a load waits for it. Tests
    // set them: a folder that does not answer cannot be made here.
    void setSongOpener (SongOpener opener, int timeoutMs = songOpenTimeoutMs);
    // [message] The note that names each song while it opens and plays its first blocks (see
    // CPKSongOpenNote); none unless the program sets one.
    void setSongOpenNote (std::shared_ptr<CPKSongOpenNote> note);
    std::shared_ptr<CPKSongOpenNote> getSongOpenNote() const;
    // How long after its take-over a song whose decoder's ring did not fill keeps its note.
    static constexpr double songOpenSettleMs = 5000.0;

    // ---- markers [message]
    void setMarkerPlayback (bool on);
    bool isAutoChangeOn() const noexcept { return autoChange.load(); }
    int insertMarker (double seconds, const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff, int flags,
                      bool selected);
    // insertMarker after switching marker playback on when asked (even when nothing is inserted).
    int addMarker (double seconds, const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff, int flags,
                   bool selected, bool enablePlayback);
    // [any] The times of the loop-start and loop-end markers, read together under the player lock;
    // each stays as given when the sequence has no such marker. False while there is no sequence
    // (between songs, while the next one opens).
    bool getLoopMarkerTimes (double& start, double& end) const;
    int setMarkerTime (int index, double seconds);
    void removeMarker (int index);
    int duplicateMarker (int index);
    void selectMarker (int index, bool addToSelection);
    // The marker's Flags word; listeners hear markerMoved.
    void setMarkerFlagBits (int index, int flags);
    void setMarkerSieveOnOff (int index, int value);
    void setMarkerPrograms (int index, const juce::Uuid& effectId, const juce::Uuid& sieveId);
    int getNumMarkers (bool excludeLoopMarkers) const;
    // The current song's marker sequence; null without a song. The manager thread advances it and
    // replaces it when a song is taken over: read it under the player lock (getClassLock), or use
    // the copies below.
    CPKSeqPlayer* getSeqPlayer() const noexcept { return sequence.get(); }
    // A copy taken under the player lock: the sequence may change or go right after.
    std::optional<CPKSeqPlayer::Marker> getMarkerAt (int index) const;
    // The markers at index - 1 and index + 1; none past either end.
    std::optional<CPKSeqPlayer::Marker> getMarkerBefore (int index) const;
    std::optional<CPKSeqPlayer::Marker> getMarkerAfter (int index) const;
    // The markers before and after the one with `id`; none when it is the first (last) or unknown.
    std::optional<CPKSeqPlayer::Marker> getMarkerBeforeId (const juce::Uuid& id) const;
    std::optional<CPKSeqPlayer::Marker> getMarkerAfterId (const juce::Uuid& id) const;
    // The marker's Sieve on/off value; 0 when there is no such marker.
    int getMarkerSieveOnOff (int index) const;
    std::optional<CPKSeqPlayer::Marker> findMarker (const juce::Uuid& id) const;
    int indexOfMarker (const juce::Uuid& id) const;
    int mapMarkerIndexSkippingLoop (int index) const;
    // The ID of the marker after (before) the one with `id` in time order; the zero ID when there is
    // none. Written to `out` and returned.
    juce::Uuid getNextMarkerId (juce::Uuid& out, const juce::Uuid& id) const;
    juce::Uuid getPreviousMarkerId (juce::Uuid& out, const juce::Uuid& id) const;
    bool isLoopMarker (int index) const;
    // One program of an ordinary marker; loop markers carry none. Listeners get markerMoved.
    void setMarkerEffectProgram (int index, const juce::Uuid& programId);
    void setMarkerSieveProgram (int index, const juce::Uuid& programId);
    int getCurrentMarkerIndex() const;
    double getSequenceTime() const;
    bool hasSequence() const;
    // Song-item write-back into the library item of `songId` (a playlist entry's master item);
    // nothing without a data provider or when the item is gone. Tempo and pitch are written only
    // while the global settings leave them to each song.
    void saveTempoToSong (const juce::Uuid& songId);
    void savePitchToSong (const juce::Uuid& songId);
    // "StartTime" and "EndTime" from the current loop region, and "Seq" from `sequence` when given.
    void saveLoopAndMarkersToSong (const juce::Uuid& songId, CPKSeqPlayer* sequence);
    // The three for the current song (pitch and tempo for the song picked last, which the thread
    // may not have taken over yet), in the auto-save's and shutdown's order.
    void saveCurrentSongToItem();
    // The loop markers' IDs (the zero ID when none) and indexes (-1 without a sequence), and the ID
    // of the marker at `index`; each written to `out` and returned.
    juce::Uuid getLoopStartMarkerId (juce::Uuid& out) const;
    juce::Uuid getLoopEndMarkerId (juce::Uuid& out) const;
    int getLoopStartMarkerIndex() const;
    int getLoopEndMarkerIndex() const;
    juce::Uuid getMarkerIdAt (juce::Uuid& out, int index) const;
    // Tells the sequence the play position, as playback does.
    void advanceSequence (double seconds, bool movedBack);

    // ---- recording [message]
    void toggleRecording();
    bool prepareRecording (bool noSong);
    void startRecording();
    void stopRecording();
    bool isRecordingWithoutSong() const noexcept { return recordingWithoutSong.load(); }
    // The folder raw takes are written to until they are converted: this user's own in the
    // temporary folder, under PLEKTRA_HOME when that is set; made when `create` is set. An empty
    // File when what is there is not this user's alone; a take is then refused with an alert that
    // names the folder and what is wrong with it.
    static juce::File getRecordingTempFolder (bool create);
    // Files the takes a run that ended during a recording or during the filing of a take left in
    // that folder ("Plektra Take <date>.pcm", the recorder's partial file of it, or one renamed as
    // recovered by a start that ended while it filed it) as recovered takes, through the take
    // filer; a take some process still holds open is left alone, and what could not be filed
    // stays, with the report saying where, for the next start to try again.
    // [message, while nothing records]
    struct TakeRecovery
    {
        int found = 0; // takes handed to the filer
        int filed = 0; // of those, the ones filed
    };
    TakeRecovery recoverInterruptedTakes();
    // What became of the last take: the filed path, or where the raw take was kept and why. For
    // display and the log; getLastFiling says it as an outcome.
    juce::String getLastRecordingReport() const;
    CPKTakeFiling getLastFiling() const;
    // Converts a finished raw take; by default through the recording converter. Says whether it
    // was filed (and where), or kept raw (with the reason).
    using TakeFiler = std::function<CPKTakeFiling (const juce::File& rawTake)>;
    void setTakeFiler (TakeFiler f) { takeFiler = std::move (f); }

    // ---- audio thread
    // [audio] The music of one block; silence whenever the block lock is busy or nothing plays.
    void processAudioBlock (float** out, int frames) noexcept override;
    // [audio] The final mix of one block, pushed to the recorder while recording.
    void processRecord (float** buffers, int frames) noexcept override;

    // ---- the manager's thread
    void run() override;
    // [thread or tests] One pass of the thread's loop.
    void servicePass();
    // [thread or tests] Removes the song's open note once its first blocks have been decoded: the
    // decoder's ring filled after the take-over, or songOpenSettleMs went by.
    void settleSongOpenNote();
    void handleMessage (const juce::Message&) override;

    // Read-ahead state, for tests and the debug view.
    int getPlainRingFill() const noexcept { return plainRing->getFillCount(); }
    int getSieveRingFill() const noexcept { return sieveRing->getFillCount(); }
    bool isRefilling() const noexcept { return refill.load(); }
    bool hasPendingSong() const;
    double getSeekTarget() const noexcept { return seekTarget.load(); }
    bool isSongFinished() const noexcept { return songFinished.load(); }
    bool isReadAheadAtEnd() const noexcept { return endOfData.load(); }
    int64_t getSkippedBlocks() const noexcept { return skippedBlocks.load(); }

    // CPKSeqPlayerListener
    void currentMarkerChanged (CPKSeqPlayer*, int index, juce::Uuid id) override;
    void markerAdded (CPKSeqPlayer*, int index, juce::Uuid id) override;
    void markerRemoved (CPKSeqPlayer*, int index, juce::Uuid id) override;
    void markerMoved (CPKSeqPlayer*, int index, juce::Uuid id) override;
    void markerFlagsChanged (CPKSeqPlayer*, int index, juce::Uuid id) override;

private:
    // Loads the first song after (forward) or before songId that opens; false when none did, with
    // anyFailed telling a list whose songs all failed from one with no song to go to.
    bool loadSongStepping (juce::Uuid songId, bool play, bool forward, bool& anyFailed);
    // Posted by the manager's thread when a song ends during a recording that stops with it.
    struct StopRecordingMessage : juce::Message
    {
        StopRecordingMessage (int c, const void* o) : code (c), owner (o) {}
        int code;
        const void* owner;
    };
    // Posted from under the player lock: the alert sink is called from the message loop, outside it.
    struct AlertMessage : juce::Message
    {
        AlertMessage (const void* o, const char* t, const char* m, juce::StringArray f)
            : owner (o), titleKey (t), messageKey (m), fills (std::move (f))
        {
        }
        const void* owner;
        const char* titleKey;
        const char* messageKey;
        juce::StringArray fills;
    };
    // [player lock] Why no take folder can be had, in the report and, through the message loop, in an alert.
    void refuseTakeFolder (const plektra::platform::FolderCheck& why);
    // [any] The take folder refused the take's file (errno `error`): said in an alert, through the message loop.
    void sayTakeNotWritten (const juce::File& folder, int error);

    struct PendingSong
    {
        std::unique_ptr<CAudioPlayerInput> input;
        CPKLibData* item = nullptr; // one count held
        juce::Uuid songId { juce::Uuid::null() }, originalId { juce::Uuid::null() };
        bool autoplay = false;
        double length = 0.0;
    };

    void construct (CPKEffectManager* engine, std::unique_ptr<CPKTimeStretcher> stretcher);
    template <typename Fn>
    void notify (Fn&& fn)
    {
        callListeners ([&] (CPKAudioPlayerManagerListener& l) { fn (l); });
    }
    void wakeThread() noexcept;
    // The stores behind setTempo and setPitch; true when the value changed.
    bool storeTempo (double tempo) noexcept;
    bool storePitch (double pitch) noexcept;
    // [player lock] Hands the pitch and tempo over to the song being picked: the song they belonged
    // to keeps them, and `item`'s own are taken where the global settings leave them to each song.
    void handValuesTo (const juce::Uuid& songId, CPKLibData* item, double length);

    // thread side
    void serviceTransport();
    void applyPendingSeek();
    void fillReadAhead (int attempts);
    void resyncReadAhead();
    // A seek back to the loop start while the loop plays (setting B jumps there): when the
    // read-ahead holds what plays for the next `latency` frames, it is kept and the loop start
    // follows it directly, so the music goes on into the loop instead of falling silent for the
    // pre-roll a resynchronisation needs. False, with nothing changed, when it cannot be done so.
    bool jumpToLoopStartWithinReadAhead (double target);
    // Keeps the first `framesToKeep()` frames of both rings (asked under the block lock) and reads on
    // from the loop start after them; false, with nothing changed, when the rings do not hold them.
    bool cutReadAheadAndGoRound (const std::function<int()>& framesToKeep);
    // A loop end moved ahead of the position while the loop plays: what the read-ahead holds beyond
    // it is dropped and the loop start follows it there, without a seek's silence.
    void applyLoopEndCut();
    void takeOverPendingSong();
    void setRefill (bool on);
    void stopAndRewind();
    void clearPendingSong (bool deleteInput);

    // audio side
    void processChunk (float** out, int frames) noexcept;
    void processConverted (float** out, int frames) noexcept;

    // write-back
    template <typename Fn>
    void withSongElement (const juce::Uuid& songId, Fn&& write);
    void writeLoopAndMarkers (const juce::Uuid& songId, CPKSeqPlayer* sequence, double start, double end);
    CPKTakeFiling fileRecording (const juce::File& rawTake);
    void showMarkersFullAlertIfRefused();

    // ---- wiring
    CPKEffectManager* engine = nullptr;
    CPKDataProvider* dataProvider = nullptr;
    AudioEffectX* sieveUnit = nullptr;
    std::function<void (int, bool)> commandSink;
    std::function<bool()> songAvailable;
    AlertSink alertSink;
    TakeFiler takeFiler;
    std::unique_ptr<CPKEffectChanger> effectChanger;

    // ---- song state (player lock)
    juce::Uuid currentSongId { juce::Uuid::null() }, currentSongOriginalId;
    // The song the pitch and tempo belong to: the one picked last, taken over or still pending. A
    // user who turns a knob right after picking a song turns that song's, whenever the thread takes
    // it over, and the song being left keeps the values the user gave it last.
    juce::Uuid valuesSongId { juce::Uuid::null() };
    CPKLibData* sourceList = nullptr;
    std::unique_ptr<CPKSeqPlayer> sequence;
    PendingSong pending;
    std::unique_ptr<CAudioPlayerInput> currentInput;
    juce::String lastLoadError;
    SongOpenFailure lastLoadFailure = SongOpenFailure::none;
    int lastLoadRefusal = 0;
    SongOpener songOpener;
    int songOpenMs = songOpenTimeoutMs;
    std::shared_ptr<CPKSongOpenNote> songOpenNote;
    // The song the note names until it has played its first blocks (its number 0 when none).
    struct NotedSong
    {
        juce::Uuid songId { juce::Uuid::null() };
        uint64_t number = 0;
        double takenOverAtMs = -1.0;
    } notedSong;
    juce::String lastRecordingReport;
    CPKTakeFiling lastFiling;
    std::unique_ptr<CPKAudioRecorder> recorder;
    std::atomic<CPKAudioRecorder*> liveRecorder { nullptr }; // what processRecord may push to
    std::atomic<int> recordersInUse { 0 };

    // ---- values the audio thread reads
    std::atomic<double> songLength { 0.0 };
    std::atomic<int> playState { 0 }, recordState { 0 }, repeatMode { 0 };
    std::atomic<bool> recordingWithoutSong { false }, shuffle { false }, loopOn { false }, autoChange { true };
    // A take armed without a song: the input of a song unloaded before stays with the file player,
    // and must not sound into the take. Cleared when a song is taken over or the take stops.
    std::atomic<bool> songlessTake { false };
    std::atomic<double> loopStart { 0.0 }, loopEnd { 0.0 };
    std::atomic<double> pitch { 1.0 }, stretchRatio { 1.0 }, tempo { 1.0 };
    std::atomic<bool> pitchChangeOn { false }, tempoChangeOn { false };
    std::atomic<double> position { 0.0 };
    std::atomic<double> seekTarget { -1.0 };
    // The loop end the read-ahead is to be cut at (negative: none); set by setLoopEnd.
    std::atomic<double> loopEndCut { -1.0 };
    std::atomic<bool> refill { false }, songFinished { false }, endOfData { false }, holdFlag { false };
    std::atomic<bool> stopMessagePending { false };
    std::atomic<int64_t> skippedBlocks { 0 };
    // Heard time of the next marker after the current one (infinity: none); set by the thread.
    std::atomic<double> nextMarkerTime { std::numeric_limits<double>::infinity() };

    // ---- device-rate conversion (audio thread; set up while the device is stopped)
    static constexpr int rateChunk = 256; // music frames made and converted at a time
    std::atomic<double> deviceRate { outputRate };
    std::atomic<bool> converting { false };
    std::unique_ptr<CRealTimeFsConverterPcmOutput> rateConverter;
    std::vector<float> rateStorage;
    float* rateIn[2] {};
    float* rateOut[2] {};
    int rateOutFrames = 0, rateOutRead = 0;
    // The recorded mix goes the other way, so that a take is 44.1 kHz whatever the device's rate.
    static constexpr int recordChunk = 1024;
    std::unique_ptr<CRealTimeFsConverterPcmOutput> recordConverter;
    std::vector<float> recordStorage;
    float* recordOut[2] {};

    // ---- audio-thread state (block lock)
    std::mutex blockLock;
    int latency = 0;
    int channels = 2;
    std::unique_ptr<CAudioFilePlayerPcmOutput> filePlayer;
    std::unique_ptr<CMBXRingBuffer<float>> plainRing, sieveRing;
    std::unique_ptr<CPKTimeStretcher> stretcher;
    std::vector<float> blockStorage, stretchStorage;
    float* plainBlock[2] {};
    float* processedBlock[2] {};
    float* stretchInput[2] {};
    float* switchA[2] {};
    float* switchB[2] {};
    int callbackFrames = 0, framesSinceSwitch = 0, switchOffset = 0;
    std::atomic<int> stallCounter { 0 }; // zeroed by seeks and the hold flag on other threads
    int64_t framesFed = 0;
    bool lastBypass = false, switching = false;

    // ---- read-ahead loop cross-fade (manager's thread)
    std::vector<float> tailStorage;
    float* loopTail[2] {};
    int loopTailFrames = 0, loopFadeDone = loopFadeFrames;
    // After such a jump: the canceller's outputs still due for what it was fed before it, dropped
    // so that the processed ring meets the loop start where the plain ring does.
    int sieveOutputToDrop = 0;
    // Silence read in place of the song since the read-ahead last moved, once the file player's
    // input had no more to give: it carries the song's last frames out of the canceller and lets
    // the read-ahead reach the end it aims for (a stated length longer than the audio found).
    int64_t padFrames = 0;

    // ---- the song's tail (audio thread, block lock)
    // The position stops at the end (the display's and the markers' clock) while the last frames
    // still in the rings and the stretcher play out: how far the music went on past it, and the
    // position it went on from (another value means the position was moved and this is void).
    double pastEnd = 0.0, pastEndFrom = -1.0;

    sem_t wakeSemaphore;
    // Turns the thread's exit request into a post, so that a stop never waits out the 5 s sleep.
    struct ExitWaker : juce::Thread::Listener
    {
        explicit ExitWaker (CPKAudioPlayerManager& m) : owner (m) {}
        void exitSignalSent() override { owner.wakeThread(); }
        CPKAudioPlayerManager& owner;
    } exitWaker { *this };
};
