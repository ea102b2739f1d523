#pragma once

#include <juce_events/juce_events.h>

// A message a component posts to itself to get work onto the message thread: an identifier, two
// integers and a pointer, as the panes' handlers expect them.
struct CPKPostedMessage : juce::Message
{
    CPKPostedMessage (int idIn, int aIn = 0, int bIn = 0, void* pointerIn = nullptr)
        : id (idIn), a (aIn), b (bIn), pointer (pointerIn)
    {
    }
    const int id, a, b;
    void* const pointer;

    // The identifier of a posted message, -1 for a message of another kind.
    static int idOf (const juce::Message& m)
    {
        auto* p = dynamic_cast<const CPKPostedMessage*> (&m);
        return p != nullptr ? p->id : -1;
    }
};
