#pragma once

#include "common/panes/effect/CPKFXModelNamePane.h"

// The amp's model-name strip in the amp and cabinet rack; a press opens the amp catalog. Its text
// also catches up at every paint.
class CPKFXAmpSelectPane : public CPKFXModelNamePane
{
public:
    CPKFXAmpSelectPane() : CPKFXModelNamePane ({ "PKFXAmpSelectPane", "TEST\n", 3, 0.7574f, true, false, true }) { startListening(); }
    ~CPKFXAmpSelectPane() override { stopListening(); }
    int getCatalogIndex() const override { return 2; }

};
