#pragma once

#include <juce_core/juce_core.h>

class CPKLibData;

// The item information window. Its least form: the names of the items shown in a message.
class CPKItemInfoWindow
{
public:
    // Modes: 0 get info, 1 save as new program, 2 upload program. Runs modally; returns when closed.
    static void showModal (CPKLibData* list, const juce::Array<CPKLibData*>& items, int reserved, int mode);
};
