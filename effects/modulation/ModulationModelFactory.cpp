/*
 * Maps a model number to one freshly built modulation effect in a single switch, which is why it
 * includes the header of each model it can build.
 */
#include "effects/modulation/ModulationModelFactory.h"

#include "effects/modulation/CNQFXModBiChorusVst.h"
#include "effects/modulation/CNQFXModChorusClassicFlangerVst.h"
#include "effects/modulation/CNQFXModChorusClassicVst.h"
#include "effects/modulation/CNQFXModChorusDelayVst.h"
#include "effects/modulation/CNQFXModChorusStereoVst.h"
#include "effects/modulation/CNQFXModDuoPhaseVst.h"
#include "effects/modulation/CNQFXModMultiTapChorusVst.h"
#include "effects/modulation/CNQFXModPitchShifterVst.h"
#include "effects/modulation/CNQFXModRotaryVst.h"
#include "effects/modulation/CNQFXModTalkModFiltronVst.h"
#include "effects/modulation/CNQFXModTalkModTalkVst.h"
#include "effects/modulation/CNQFXModTextremVst.h"

// The result is held by a unique_ptr, so the caller owns the model and decides how long it lives.
// Each call builds a separate object, hands audioMaster to its constructor and keeps nothing here.
std::unique_ptr<CNQFXVst> createModulationModel (int type, audioMasterCallback audioMaster)
{
    // The case labels are the numbers callers pass, so renumbering one makes an existing number
    // build a different model. A new model takes the next free number, and kNumModulationModels
    // has to rise with it.
    switch (type)
    {
        case 0:
            return std::make_unique<CNQFXModChorusClassicVst> (audioMaster);
        case 1:
            return std::make_unique<CNQFXModMultiTapChorusVst> (audioMaster);
        case 2:
            return std::make_unique<CNQFXModChorusStereoVst> (audioMaster);
        case 3:
            return std::make_unique<CNQFXModChorusClassicFlangerVst> (audioMaster);
        case 4:
            return std::make_unique<CNQFXModBiChorusVst> (audioMaster);
        case 5:
            return std::make_unique<CNQFXModDuoPhaseVst> (audioMaster);
        case 6:
            return std::make_unique<CNQFXModTextremVst> (audioMaster);
        case 7:
            return std::make_unique<CNQFXModRotaryVst> (audioMaster);
        case 8:
            return std::make_unique<CNQFXModPitchShifterVst> (audioMaster);
        case 9:
            return std::make_unique<CNQFXModChorusDelayVst> (audioMaster);
        case 10:
            return std::make_unique<CNQFXModTalkModFiltronVst> (audioMaster);
        case 11:
            return std::make_unique<CNQFXModTalkModTalkVst> (audioMaster);
        default:
            return nullptr;
    }
}
