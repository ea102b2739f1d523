#pragma once

#include "common/panes/effect/CPKFXModelNamePane.h"

// The cabinet's model-name strip in the amp and cabinet rack; a press opens the cabinet catalog.
class CPKFXCabiSelectPane : public CPKFXModelNamePane
{
public:
    CPKFXCabiSelectPane() : CPKFXModelNamePane ({ "PKFXCabiSelectPane", "TEST", 4, 0.7574f, false, true, false }) { startListening(); }
    ~CPKFXCabiSelectPane() override { stopListening(); }
    int getCatalogIndex() const override { return 3; }

};
