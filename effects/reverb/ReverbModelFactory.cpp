/*
 * Turns a model number into a newly built reverb effect. The switch is the whole mapping, and
 * callers see just the common base type, so adding a model means a new include, a new case and a
 * higher kNumReverbModels in the header.
 */
#include "effects/reverb/ReverbModelFactory.h"

#include "effects/reverb/CNQFXRvbCalyxChamberVst.h"
#include "effects/reverb/CNQFXRvbCalyxHallVst.h"
#include "effects/reverb/CNQFXRvbCalyxRoomVst.h"
#include "effects/reverb/CNQFXRvbGateVst.h"
#include "effects/reverb/CNQFXRvbReverbChamber1Vst.h"
#include "effects/reverb/CNQFXRvbReverbChamber2Vst.h"
#include "effects/reverb/CNQFXRvbReverbHall1Vst.h"
#include "effects/reverb/CNQFXRvbReverbHall2Vst.h"
#include "effects/reverb/CNQFXRvbReverbPlate1Vst.h"
#include "effects/reverb/CNQFXRvbReverbPlate2Vst.h"
#include "effects/reverb/CNQFXRvbReverbRoom1Vst.h"
#include "effects/reverb/CNQFXRvbReverbRoom2Vst.h"
#include "effects/reverb/CNQFXRvbReverbSlapVst.h"
#include "effects/reverb/CNQFXRvbReverbSpring1Vst.h"
#include "effects/reverb/CNQFXRvbReverbSpring2Vst.h"

// The caller owns the result. The numbers select the class directly, so reordering the cases'
// values would make a stored number open another model; type 1, for instance, is the gate, placed
// between the slap and spring models. The audioMaster callback is passed on to the model
// unchanged.
std::unique_ptr<CNQFXVst> createReverbModel (int type, audioMasterCallback audioMaster)
{
    switch (type)
    {
        case 0:
            return std::make_unique<CNQFXRvbReverbSlapVst> (audioMaster);
        case 1:
            return std::make_unique<CNQFXRvbGateVst> (audioMaster);
        case 2:
            return std::make_unique<CNQFXRvbReverbSpring1Vst> (audioMaster);
        case 3:
            return std::make_unique<CNQFXRvbReverbSpring2Vst> (audioMaster);
        case 4:
            return std::make_unique<CNQFXRvbReverbPlate1Vst> (audioMaster);
        case 5:
            return std::make_unique<CNQFXRvbReverbPlate2Vst> (audioMaster);
        case 6:
            return std::make_unique<CNQFXRvbReverbChamber1Vst> (audioMaster);
        case 7:
            return std::make_unique<CNQFXRvbReverbChamber2Vst> (audioMaster);
        case 8:
            return std::make_unique<CNQFXRvbReverbRoom1Vst> (audioMaster);
        case 9:
            return std::make_unique<CNQFXRvbReverbRoom2Vst> (audioMaster);
        case 10:
            return std::make_unique<CNQFXRvbReverbHall1Vst> (audioMaster);
        case 11:
            return std::make_unique<CNQFXRvbReverbHall2Vst> (audioMaster);
        case 12:
            return std::make_unique<CNQFXRvbCalyxRoomVst> (audioMaster);
        case 13:
            return std::make_unique<CNQFXRvbCalyxChamberVst> (audioMaster);
        case 14:
            return std::make_unique<CNQFXRvbCalyxHallVst> (audioMaster);
        // An unknown number gives an empty pointer instead of a fallback model, so the result has
        // to be tested before use.
        default:
            return nullptr;
    }
}
