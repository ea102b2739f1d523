#pragma once

#include "../player/PlayerPaneFixture.h"

#include "common/panes/library/CPKLibraryDragText.h"
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"

#include <map>
#include <memory>

// The real player, library and GUI manager with a marker line over a generated song.
struct MarkerLineFixture : PlayerPaneFixture
{
    std::unique_ptr<CPKPlayerDisplayMarkerLinePane> pane;
    std::vector<std::pair<juce::String, juce::String>> alerts;

    void SetUp() override
    {
        PlayerPaneFixture::SetUp();
        player->setAlertSink ([this] (const char* t, const char* m, const juce::StringArray&) { alerts.emplace_back (t, m); });
    }
    void TearDown() override
    {
        pane.reset();
        if (player != nullptr)
            player->setAlertSink ({});
        PlayerPaneFixture::TearDown();
    }

    // A program in the master library of its type ("Effect" or "Sieve").
    CPKLibData* addProgram (const juce::String& type, const juce::String& name)
    {
        juce::XmlElement e ("Item");
        e.setAttribute ("Type", type);
        e.setAttribute ("ID", juce::Uuid().toString());
        e.setAttribute ("Name", name);
        auto* item = library->addItemFromXml (&e, library->findMasterLibrary (type), {});
        EXPECT_NE (item, nullptr) << type;
        return item;
    }

    // A song of the given length, loaded, with the line built over it and its first tick done.
    void loadSong (double seconds)
    {
        static std::map<int, juce::File> made;
        const int key = (int) (seconds * 1000.0);
        if (made.count (key) == 0 || ! made[key].existsAsFile())
            made[key] = makeSong ("song" + std::to_string (key), seconds, 0.1);
        auto* item = addSong (made[key]);
        ASSERT_TRUE (loadAndWait (item));
        // The player's thread puts the new song at its start after the load is reported; on a busy
        // machine the line could otherwise be built over the last song's position.
        ASSERT_TRUE (positionBecomes (0.0));
        pane = std::make_unique<CPKPlayerDisplayMarkerLinePane>();
        tick (2);
        ASSERT_NEAR (pane->getSongLength(), seconds, 0.01);
    }

    juce::Uuid markerAt (int index) const
    {
        const auto m = player->getMarkerAt (index);
        return m ? m->id : juce::Uuid::null();
    }
    juce::Uuid addMarker (double t, const juce::Uuid& guitar = juce::Uuid::null(), const juce::Uuid& sieve = juce::Uuid::null(),
                          int onOff = 0)
    {
        return markerAt (player->addMarker (t, guitar, sieve, onOff, 0, false, true));
    }
    double timeOf (const juce::Uuid& id) const
    {
        const auto m = player->findMarker (id);
        return m ? m->time : -1.0;
    }
    // Waits until the player's thread has carried a seek out and the position reads `seconds`.
    bool positionBecomes (double seconds)
    {
        return plektra::test::waitUntil ([&] {
            tick();
            return player->getSeekTarget() < 0.0 && std::abs (player->getPosition() - seconds) < 1e-6;
        }, 10);
    }
    void seekTo (double seconds)
    {
        player->setPosition (seconds);
        EXPECT_TRUE (positionBecomes (seconds));
    }
    CPKMarkerComponent* comp (const juce::Uuid& id) const { return pane->findComponentById (id); }
    juce::Uuid flaggedMarker (int flag) const
    {
        for (int i = 0; i < CPKSeqPlayer::maxMarkers; ++i)
            if (const auto m = player->getMarkerAt (i); m && (m->flags & flag) != 0)
                return m->id;
        return juce::Uuid::null();
    }

    static juce::String payloadOf (CPKLibData* item) { return plektra::librarydrag::describeItems ({ item }); }
    static juce::DragAndDropTarget::SourceDetails details (const juce::String& description, juce::Component* source, int x, int y = 8)
    {
        return { description, source, { x, y } };
    }

    // A mouse event on `c` at (x, y) with the given modifiers.
    static juce::MouseEvent mouse (juce::Component& c, int x, int y, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p,
                                 now, clicks, false);
    }
};
