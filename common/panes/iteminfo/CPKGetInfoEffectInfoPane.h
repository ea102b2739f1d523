#pragma once

#include "common/panes/iteminfo/CPKGetInfoProgramInfoPane.h"

// The information page of a guitar program: Get Info writes the edits into the library item or the
// engine's current program; save as new stores the engine's program as a new library item; upload
// sends a copy to the online service.
class CPKGetInfoEffectInfoPane : public CPKGetInfoProgramInfoPane
{
public:
    CPKGetInfoEffectInfoPane (CPKLibData* item, int isCurrentProgram, int mode);

    void saveAsNewProgram() override;
    void uploadItem() override;

private:
    void describeCurrentProgram() override;
    // Answer "save over" of the question before an upload: the engine's program replaces its library
    // item. False, reported, when the library has no item to take it.
    bool saveOverLibraryItem();
};
