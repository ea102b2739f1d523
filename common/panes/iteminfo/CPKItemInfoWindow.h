#pragma once

#include "common/widgets/CPKFixedSizeWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CPKLibData;

// The modal item information window: shows and edits the tags of songs, guitar programs and Sieve
// programs (one item with Previous and Next, or several at once), saves the engine's current
// program as a new library program, and uploads a program to the online service.
class CPKItemInfoWindow : public juce::DialogWindow
{
public:
    enum Mode
    {
        getInfoMode = 0,
        saveAsNewMode = 1,
        uploadMode = 2
    };

    // [message] Opens the window for the items (of `list` when given, for Previous and Next) and
    // returns when it has been closed; always 0. isCurrentProgram: the item is the engine's current
    // guitar or Sieve program. Saving as new and uploading take the first item, which must be a
    // program; a song is refused with a message.
    static int showModal (CPKLibData* list, const juce::Array<CPKLibData*>& items, int isCurrentProgram, int mode);

    // The page and title key showModal would choose; null page when none can be shown. The caller
    // owns the page.
    static juce::Component* createPage (CPKLibData* list, const juce::Array<CPKLibData*>& items, int isCurrentProgram,
                                        int mode, juce::String& titleKey);

    // Builds the window around the page (owned) and, with runModal, returns only once it has closed.
    CPKItemInfoWindow (juce::Component* page, const juce::String& title, bool runModal);
    ~CPKItemInfoWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override { exitModalState (0); }
    void paint (juce::Graphics& g) override
    {
        juce::DialogWindow::paint (g);
        fixedSize.painted();
    }

    juce::Component* getPage() const noexcept { return page; }

private:
    CPKFixedSizeHints fixedSize { *this };
    juce::Component* page = nullptr;
    bool keyMappingsAdded = false;
};
