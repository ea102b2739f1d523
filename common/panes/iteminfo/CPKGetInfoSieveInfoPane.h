#pragma once

#include "common/panes/iteminfo/CPKGetInfoProgramInfoPane.h"

// The information page of a Sieve program; as the guitar-program page, for the engine's current
// Sieve program and for library Sieve programs.
class CPKGetInfoSieveInfoPane : public CPKGetInfoProgramInfoPane
{
public:
    CPKGetInfoSieveInfoPane (CPKLibData* item, int isCurrentProgram, int mode);

    void saveAsNewProgram() override;
    void uploadItem() override;

private:
    void describeCurrentProgram() override;
};
