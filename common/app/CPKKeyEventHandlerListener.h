#pragma once

class CPKKeyEventHandler;

// Panes that want to hear about two of the global shortcuts: the marker number keys and Ctrl+U.
class CPKKeyEventHandlerListener
{
public:
    virtual ~CPKKeyEventHandlerListener() = default;
    // A number key moved playback to the marker at markerIndex of the player's marker list.
    virtual void markerKeyPressed (CPKKeyEventHandler*, int /*markerIndex*/) {}
    // Ctrl+U was pressed.
    virtual void keyHandled (CPKKeyEventHandler*) {}
};
