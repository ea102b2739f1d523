/*
 * Sends key presses to a CPKKeyEventHandler and checks its return value, the state it leaves in
 * FakeTargets and the calls that reach a Listener. The handler acts through the targets given to
 * setTargets, which each test shares with it so that it can set up and read the same object. The
 * second argument of handleKeyPress tells which window the key came from, with null for the main
 * window.
 */
#include "common/app/CPKKeyEventHandler.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the player's state in plain fields that the tests set and read directly. The defaults
// describe a loaded song of 200 seconds with the loop spanning all of it but switched off. Only
// the two loop point setters write to log.
struct FakeTargets : CPKKeyEventTargets
{
    struct Marker
    {
        juce::Uuid id;
        double time;
        int flags;
    };
    bool song = true;
    double position = 12.5, loopStart = 0, loopEnd = 200, length = 200;
    bool loopOn = false;
    int repeat = 0;
    std::vector<Marker> markers;
    int selected = -1;
    double metronome = 0;
    bool pickupBypassed = true, sieveBypassed = false;
    int pedalWindow = 0, markerWindow = 0, sievePane = 0; // addresses used as identities
    bool pedalRequest = true, markerRequest = true, sieveShown = true;
    juce::StringArray log;

    bool hasNoSong() override { return ! song; }
    double getPosition() override { return position; }
    double getLoopStart() override { return loopStart; }
    double getSongLength() override { return length; }
    // The two setters clamp against each other, so the start never passes the end. With the start
    // at 12.5, asking for an end of 5 gives 12.5.
    void setLoopStart (double s) override { loopStart = juce::jlimit (0.0, loopEnd, s); log.add ("start"); }
    void setLoopEnd (double s) override { loopEnd = juce::jlimit (loopStart, length, s); log.add ("end"); }
    void setLoopEnabled (bool e) override { loopOn = e; }
    void setRepeatMode (int m) override { repeat = m; }
    void setPosition (double s) override { position = s; }
    // Turns the number of an ordinary marker, from 0, into an index in markers by stepping over
    // those with flags set. Each one met raises n and with it the loop's limit. With flags 1, 0,
    // 2, 0, number 0 becomes 1, number 1 becomes 3 and number 2 becomes 4, which is past the end.
    // While the loop is on, nothing is skipped.
    int mapMarkerIndexSkippingLoop (int n) override
    {
        if (loopOn)
            return n;
        for (int i = 0; i < (int) markers.size() && i <= n; ++i)
            if (markers[(size_t) i].flags != 0)
                ++n;
        return n;
    }
    // Past either end it returns false and leaves id and t untouched.
    bool getMarkerAt (int i, juce::Uuid& id, double& t) override
    {
        if (i < 0 || i >= (int) markers.size())
            return false;
        id = markers[(size_t) i].id;
        t = markers[(size_t) i].time;
        return true;
    }
    int indexOfMarker (const juce::Uuid& id) override
    {
        for (size_t i = 0; i < markers.size(); ++i)
            if (markers[i].id == id)
                return (int) i;
        return -1;
    }
    void selectMarker (int i, bool) override { selected = i; }
    double getParameterValue (int, int, int) override { return metronome; }
    // The expectations sit in the fake itself, so a call with other arguments fails whichever test
    // caused it.
    void setParameterValue (int kind, int param, double v, int module, bool persist) override
    {
        EXPECT_EQ (kind, 3);
        EXPECT_EQ (param, 4);
        EXPECT_EQ (module, -1);
        EXPECT_TRUE (persist);
        metronome = v;
    }
    bool isPickupSelectorBypassed() override { return pickupBypassed; }
    void enablePickupSelector (bool force) override { EXPECT_FALSE (force); pickupBypassed = false; }
    void bypassPickupSelector (bool force) override { EXPECT_FALSE (force); pickupBypassed = true; }
    bool isSieveBypassed() override { return sieveBypassed; }
    void enableSieve (bool) override { sieveBypassed = false; }
    void bypassSieve (bool) override { sieveBypassed = true; }
    const void* getPedalSettingsWindow() override { return &pedalWindow; }
    const void* getMarkerListWindow() override { return nullptr; } // never created
    const void* getSieveEditPane() override { return &sievePane; }
    void clearPedalSettingsShowRequest() override { pedalRequest = false; }
    void clearMarkerListShowRequest() override { markerRequest = false; }
    void setSieveEditPanelShown (bool s) override { sieveShown = s; }
};

// Records what the handler reports. The marker index is the position in the full list, not the
// digit on the key.
struct Listener : CPKKeyEventHandlerListener
{
    int ctrlU = 0;
    std::vector<int> markerKeys;
    void keyHandled (CPKKeyEventHandler*) override { ++ctrlU; }
    void markerKeyPressed (CPKKeyEventHandler*, int index) override { markerKeys.push_back (index); }
};

// The modifiers come in the order shift, ctrl, alt, so key ('M', false, true) is Ctrl+M.
CPKKey key (int code, bool shift = false, bool ctrl = false, bool alt = false) { return { code, shift, ctrl, alt }; }
} // namespace

TEST (CPKKeyEventHandler, KeyTable)
{
    // handled is the expected return value of handleKeyPress. A row with withSong false also
    // requires that the log stays unchanged.
    struct Case
    {
        const char* name;
        CPKKey key;
        bool withSong;
        bool handled;
    };
    const Case cases[] = {
        { "a", key ('A'), true, true },           { "a without song", key ('A'), false, false },
        { "b without song", key ('B'), false, false }, { "c without song", key ('C'), false, false },
        { "p", key ('P'), true, true },           { "t", key ('T'), true, true },
        { "Shift+M", key ('M', true), true, false }, { "Ctrl+M", key ('M', false, true), true, false },
        { "Alt+M", key ('M', false, false, true), true, false }, { "U alone", key ('U'), true, false },
        { "Ctrl+U", key ('U', false, true), true, true }, { "Ctrl+Shift+U", key ('U', true, true), true, true },
        { "keypad 1", key (0x30001), true, false }, { "key 3 past the markers", key ('3'), true, false },
        { "Escape from the main window", key (27), true, false }, { "Ctrl+W from the main window", key ('W', false, true), true, false },
        { "z", key ('Z'), true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row gets new targets and a new handler, because a key such as A switches the loop
        // on, which would change how later number keys find their markers.
        auto targets = std::make_shared<FakeTargets>();
        targets->song = c.withSong;
        // Two of the four markers have flags set, so only keys 1 and 2 reach one, and key 3 goes
        // unhandled.
        targets->markers = { { juce::Uuid(), 1.0, 1 }, { juce::Uuid(), 5.0, 0 }, { juce::Uuid(), 9.0, 2 }, { juce::Uuid(), 20.0, 0 } };
        CPKKeyEventHandler handler;
        handler.setTargets (targets);
        const auto before = targets->log;
        EXPECT_EQ (handler.handleKeyPress (c.key, nullptr), c.handled);
        if (! c.withSong)
        {
            EXPECT_EQ (targets->log, before); // nothing changed
        }
    }
}

TEST (CPKKeyEventHandler, LoopKeysSetTheRegionAndRepeatOne)
{
    auto t = std::make_shared<FakeTargets>();
    CPKKeyEventHandler handler;
    handler.setTargets (t);
    ASSERT_TRUE (handler.handleKeyPress (key ('A'), nullptr));
    EXPECT_EQ (t->loopStart, 12.5);
    EXPECT_TRUE (t->loopOn);
    EXPECT_EQ (t->repeat, 2);

    t->position = 5.0; // before the loop start: the end is clamped, then playback goes to the start
    ASSERT_TRUE (handler.handleKeyPress (key ('B'), nullptr));
    EXPECT_EQ (t->loopEnd, 12.5);
    EXPECT_EQ (t->position, 12.5);

    // Key C brings the loop back to the whole song, from 0 to the length of 200.
    ASSERT_TRUE (handler.handleKeyPress (key ('C'), nullptr));
    EXPECT_EQ (t->loopStart, 0.0);
    EXPECT_EQ (t->loopEnd, 200.0);
}

// The metronome, pickup simulator and Sieve keys are tested over the program's own targets and
// the real effect engine (tests/app/InProcessRunTest.cpp).

TEST (CPKKeyEventHandler, NumberKeysSkipTheLoopPointsAndTellListeners)
{
    auto t = std::make_shared<FakeTargets>();
    // The markers at index 0 and 2 have flags set. As the loop is off they are skipped, so key 1
    // selects index 1 and key 2 index 3.
    t->markers = { { juce::Uuid(), 1.0, 1 }, { juce::Uuid(), 5.0, 0 }, { juce::Uuid(), 9.0, 2 }, { juce::Uuid(), 20.0, 0 } };
    CPKKeyEventHandler handler;
    handler.setTargets (t);
    Listener listener;
    handler.addListener (&listener);

    ASSERT_TRUE (handler.handleKeyPress (key ('1'), nullptr));
    EXPECT_EQ (t->selected, 1);
    EXPECT_EQ (t->position, 5.0);
    ASSERT_TRUE (handler.handleKeyPress (key ('2'), nullptr));
    EXPECT_EQ (t->selected, 3);
    EXPECT_EQ (t->position, 20.0);
    EXPECT_FALSE (handler.handleKeyPress (key ('3'), nullptr));
    // The listener heard of the two keys that found a marker and nothing of key 3.
    EXPECT_EQ (listener.markerKeys, (std::vector<int> { 1, 3 }));

    // Key 0 stands for the tenth marker.
    for (int i = 0; i < 8; ++i)
        t->markers.push_back ({ juce::Uuid(), 30.0 + i, 0 });
    // Twelve markers now, with key 0 asking for number 9. The two flagged ones push that to 9 + 2
    // = 11, the last index.
    ASSERT_TRUE (handler.handleKeyPress (key ('0'), nullptr));
    EXPECT_EQ (listener.markerKeys.back(), 11);

    EXPECT_TRUE (handler.handleKeyPress (key ('U', false, true), nullptr));
    EXPECT_EQ (listener.ctrlU, 1);
    // listener is declared after handler and so destroyed first; removing it keeps the handler
    // from holding a pointer to a dead object.
    handler.removeListener (&listener);
}

TEST (CPKKeyEventHandler, EscapeClosesOnlyTheFloatingWindowItWasPressedIn)
{
    auto t = std::make_shared<FakeTargets>();
    CPKKeyEventHandler handler;
    handler.setTargets (t);
    int unrelated = 0;
    // The marker list was never created: a key from the main window must not match it.
    EXPECT_FALSE (handler.handleKeyPress (key (27), nullptr));
    EXPECT_TRUE (t->markerRequest);
    // An address that belongs to none of the floating windows closes nothing.
    EXPECT_FALSE (handler.handleKeyPress (key (27), &unrelated));
    // Escape works with Shift held as well, and only the request of the window it came from is
    // cleared.
    EXPECT_TRUE (handler.handleKeyPress (key (27, true), &t->pedalWindow));
    EXPECT_FALSE (t->pedalRequest);
    // Ctrl+W closes like Escape, here with a lower-case code, and hides the Sieve panel because
    // the key came from its edit pane.
    EXPECT_TRUE (handler.handleKeyPress (key ('w', false, true), &t->sievePane));
    EXPECT_FALSE (t->sieveShown);
}
