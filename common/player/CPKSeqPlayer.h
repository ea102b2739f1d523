#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class CPKDataProvider;
class CPKSeqPlayer;

// Told of the sequence's changes on the thread that made them; the player manager forwards them.
class CPKSeqPlayerListener
{
public:
    virtual ~CPKSeqPlayerListener() = default;
    virtual void currentMarkerChanged (CPKSeqPlayer*, int /*index*/, juce::Uuid /*markerId*/) {}
    virtual void markerAdded (CPKSeqPlayer*, int, juce::Uuid) {}
    virtual void markerRemoved (CPKSeqPlayer*, int, juce::Uuid) {}
    virtual void markerMoved (CPKSeqPlayer*, int, juce::Uuid) {}
    virtual void markerFlagsChanged (CPKSeqPlayer*, int, juce::Uuid) {}
};

// Where the programs a marker names are switched: the effect changer, on its own thread.
class CPKMarkerProgramSink
{
public:
    virtual ~CPKMarkerProgramSink() = default;
    // A marker became current: switch to its programs and Sieve setting (0 keep, 1 on, 2 off).
    virtual void applyMarkerPrograms (const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff) = 0;
    // A marker lies ahead: look its programs up now so that the switch finds them ready.
    virtual void prepareMarkerPrograms (const juce::Uuid& effectId, const juce::Uuid& sieveId) = 0;
};

// The marker sequence of one song, built on the song item's "Seq" element: markers in time order,
// at most 22 of them counting the two loop markers. Its owner (the player manager) serialises
// every call under its player lock.
class CPKSeqPlayer
{
public:
    static constexpr int maxMarkers = 22;
    static constexpr int loopStartFlag = 1;
    static constexpr int loopEndFlag = 2;

    struct Marker
    {
        juce::Uuid id { juce::Uuid::null() };
        double time = 0.0;
        juce::Uuid effectId { juce::Uuid::null() };
        juce::Uuid sieveId { juce::Uuid::null() };
        int sieveOnOff = 0;
        int flags = 0; // bit 0 loop start, bit 1 loop end
        bool selected = false; // the views' mark; never stored
    };

    CPKSeqPlayer() = default;
    // Reads the "Data" children of `seq` (may be null); records with a time that is not a number
    // and records beyond the limit are left out.
    CPKSeqPlayer (const juce::XmlElement* seq, CPKDataProvider* provider);

    // A new "Seq" element with one "Data" per marker; the selected mark is not written.
    std::unique_ptr<juce::XmlElement> createXml() const;

    void setListener (CPKSeqPlayerListener* l) noexcept { listener = l; }
    void setProgramSink (CPKMarkerProgramSink* s) noexcept { programSink = s; }

    int getMarkerCount (bool excludeLoopMarkers) const noexcept;
    const Marker* getMarkerAt (int index) const noexcept;
    const Marker* findMarker (const juce::Uuid& id) const noexcept;
    int indexOfMarker (const juce::Uuid& id) const noexcept;
    juce::Uuid getMarkerIdAt (int index) const noexcept;
    int getLoopStartMarkerIndex() const noexcept { return indexWithFlag (loopStartFlag); }
    int getLoopEndMarkerIndex() const noexcept { return indexWithFlag (loopEndFlag); }
    bool isLoopMarker (int index) const noexcept;
    // With the loop on, the index; otherwise the index counted without the loop markers, mapped to
    // the list index.
    int mapIndexSkippingLoop (int index, bool loopOn) const noexcept;

    // The new marker's index, or -1: refused for a second loop-start (loop-end) marker, a time that
    // is not a number, and when the sequence is full (isFullRefusal then tells the caller to show
    // the markers-full alert, outside its locks).
    int insertMarker (double seconds, const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff, int flags,
                      bool selected);
    bool wasRefusedAsFull() const noexcept { return refusedAsFull; }
    int setMarkerTime (int index, double seconds);
    void removeMarker (int index, bool notify);
    int duplicateMarker (int index);
    void selectMarker (int index, bool addToSelection);
    void setMarkerFlags (int index, int flags);
    void setSieveOnOff (int index, int value);
    void setEffectProgram (int index, const juce::Uuid& id);
    void setSieveProgram (int index, const juce::Uuid& id);

    // How far the read-ahead has got: the programs of the markers up to there are looked up ahead.
    void advanceReadAhead (double seconds, bool prepare);
    // The heard position: the current marker is the last one at or before it; when it changes
    // (playing, or after a seek or wrap, movedBack) its programs are applied and the listener told.
    void advancePlayback (double seconds, bool movedBack);
    int getCurrentMarkerIndex() const noexcept { return currentIndex; }
    double getLastTime() const noexcept { return lastTime; }

private:
    int indexWithFlag (int flag) const noexcept;
    int insertSorted (const Marker& m);
    int lastIndexAtOrBefore (double seconds) const noexcept;

    std::vector<Marker> markers;
    CPKSeqPlayerListener* listener = nullptr;
    CPKMarkerProgramSink* programSink = nullptr;
    CPKDataProvider* provider = nullptr;
    int currentIndex = -1;
    juce::Uuid currentId { juce::Uuid::null() };
    double lastTime = 0.0;
    double preparedUntil = -1.0;
    bool refusedAsFull = false;
};
