/*
 * Turns a factory type number into a newly built delay model, passing the host callback to its
 * constructor. The caller gets sole ownership through a pointer to the common base CNQFXVst and
 * can use the model without knowing its class.
 */
#include "effects/delay/DelayModelFactory.h"

#include "effects/delay/CNQFXDlyDelay2TapVst.h"
#include "effects/delay/CNQFXDlyDelayCrossVst.h"
#include "effects/delay/CNQFXDlyDelayRhythmVst.h"
#include "effects/delay/CNQFXDlyDelayStereoVst.h"
#include "effects/delay/CNQFXDlyEcho1AnalogDelayVst.h"
#include "effects/delay/CNQFXDlyEcho1EchoPlusVst.h"
#include "effects/delay/CNQFXDlyEcho1ModDelayVst.h"
#include "effects/delay/CNQFXDlyEcho1SweepDelayVst.h"
#include "effects/delay/CNQFXDlyHoldDelayHoldVst.h"
#include "effects/delay/CNQFXDlyHoldDelayReverseVst.h"
#include "effects/delay/CNQFXDlyMultiHeadVst.h"

std::unique_ptr<CNQFXVst> createDelayModel (int type, audioMasterCallback audioMaster)
{
    // The numbers are the interface to callers, so a model must keep its own. kNumDelayModels is a
    // separate constant and has to be raised by hand when a case is added.
    switch (type)
    {
        case 0:
            return std::make_unique<CNQFXDlyEcho1EchoPlusVst> (audioMaster);
        case 1:
            return std::make_unique<CNQFXDlyMultiHeadVst> (audioMaster);
        case 2:
            return std::make_unique<CNQFXDlyEcho1AnalogDelayVst> (audioMaster);
        case 3:
            return std::make_unique<CNQFXDlyEcho1ModDelayVst> (audioMaster);
        case 4:
            return std::make_unique<CNQFXDlyEcho1SweepDelayVst> (audioMaster);
        case 5:
            return std::make_unique<CNQFXDlyDelayStereoVst> (audioMaster);
        case 6:
            return std::make_unique<CNQFXDlyDelayCrossVst> (audioMaster);
        case 7:
            return std::make_unique<CNQFXDlyDelay2TapVst> (audioMaster);
        case 8:
            return std::make_unique<CNQFXDlyDelayRhythmVst> (audioMaster);
        case 9:
            return std::make_unique<CNQFXDlyHoldDelayHoldVst> (audioMaster);
        case 10:
            return std::make_unique<CNQFXDlyHoldDelayReverseVst> (audioMaster);
        // A negative type ends up here as well, so callers must test the result before using it.
        default:
            return nullptr;
    }
}
