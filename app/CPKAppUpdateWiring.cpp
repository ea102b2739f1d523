#include "common/app/CPKSoftwareUpdate.h"
#include "common/gui/CPKCommandManager.h"

// The user's "Software Update" command starts the update program beside the main program, which
// reports in its own windows; a missing program is noted in the log, since there is nothing else
// to start.
void wireSoftwareUpdateHook()
{
    CPKCommandManager::hooks().softwareUpdate = [] {
        if (! launchSoftwareUpdate (true))
            juce::Logger::writeToLog ("Software Update: \"" + juce::String (softwareUpdateProgramName) + "\" is not beside "
                                      + juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    };
}
