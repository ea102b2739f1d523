/*
 * Maps a type number or a variant name to a newly built pedal effect and hands it over as a
 * pointer to the common CNQFXVst base. Both functions keep no state, so two calls with the same
 * arguments give two independent effects. The caller owns the result and has to test it for null,
 * which is the answer to an unknown number or name.
 */
#include "effects/pedal/PedalModelFactory.h"

#include <string_view>

#include "effects/pedal/CNQFXPdlAcousticMkVst.h"
#include "effects/pedal/CNQFXPdlAcousticVst.h"
#include "effects/pedal/CNQFXPdlCompVst.h"
#include "effects/pedal/CNQFXPdlCompMkVst.h"
#include "effects/pedal/CNQFXPdlDriveAtelierVst.h"
#include "effects/pedal/CNQFXPdlDriveFatDistVst.h"
#include "effects/pedal/CNQFXPdlDriveFuzzVst.h"
#include "effects/pedal/CNQFXPdlDriveOctaFuzzVst.h"
#include "effects/pedal/CNQFXPdlDriveOrangeDistVst.h"
#include "effects/pedal/CNQFXPdlDriveSuperOdVst.h"
#include "effects/pedal/CNQFXPdlDriveTrebleBoostVst.h"
#include "effects/pedal/CNQFXPdlDriveTubeOdVst.h"
#include "effects/pedal/CNQFXPdlMetalDistVst.h"
#include "effects/pedal/CNQFXPdlOctaveVst.h"
#include "effects/pedal/CNQFXPdlPhaserSablePhaseVst.h"
#include "effects/pedal/CNQFXPdlPhaserUVibeVst.h"
#include "effects/pedal/CNQFXPdlRingModulatorVst.h"
#include "effects/pedal/CNQFXPdlVolumeVst.h"
#include "effects/pedal/CNQFXPdlWahAldorWahVst.h"
#include "effects/pedal/CNQFXPdlWahAutoWahVst.h"

// The case numbers are the pedal types both pedal modules share, so a model inserted in the middle
// would renumber those after it; a new one belongs after 17, with kNumPedalModels raised to match.
// Types 0 and 1 build the Mk classes, while their counterparts without Mk come from
// createPedalVariant.
std::unique_ptr<CNQFXVst> createPedalModel (int type, audioMasterCallback audioMaster)
{
    switch (type)
    {
    case 0:
        return std::make_unique<CNQFXPdlCompMkVst> (audioMaster);
    case 1:
        return std::make_unique<CNQFXPdlAcousticMkVst> (audioMaster);
    case 2:
        return std::make_unique<CNQFXPdlVolumeVst> (audioMaster);
    case 3:
        return std::make_unique<CNQFXPdlWahAldorWahVst> (audioMaster);
    case 4:
        return std::make_unique<CNQFXPdlWahAutoWahVst> (audioMaster);
    case 5:
        return std::make_unique<CNQFXPdlPhaserUVibeVst> (audioMaster);
    case 6:
        return std::make_unique<CNQFXPdlPhaserSablePhaseVst> (audioMaster);
    case 7:
        return std::make_unique<CNQFXPdlOctaveVst> (audioMaster);
    case 8:
        return std::make_unique<CNQFXPdlRingModulatorVst> (audioMaster);
    case 9:
        return std::make_unique<CNQFXPdlDriveTrebleBoostVst> (audioMaster);
    case 10:
        return std::make_unique<CNQFXPdlDriveTubeOdVst> (audioMaster);
    case 11:
        return std::make_unique<CNQFXPdlDriveSuperOdVst> (audioMaster);
    case 12:
        return std::make_unique<CNQFXPdlDriveAtelierVst> (audioMaster);
    case 13:
        return std::make_unique<CNQFXPdlDriveFatDistVst> (audioMaster);
    case 14:
        return std::make_unique<CNQFXPdlDriveOrangeDistVst> (audioMaster);
    case 15:
        return std::make_unique<CNQFXPdlMetalDistVst> (audioMaster);
    case 16:
        return std::make_unique<CNQFXPdlDriveFuzzVst> (audioMaster);
    case 17:
        return std::make_unique<CNQFXPdlDriveOctaFuzzVst> (audioMaster);
    // Negative numbers and 18 upward end here, so no range check is needed before the switch.
    default:
        return nullptr;
    }
}

// The match is exact and case-sensitive: "COMP" builds a pedal, "Comp" gives null.
std::unique_ptr<CNQFXVst> createPedalVariant (const char* name, audioMasterCallback audioMaster)
{
    // A string_view must not be built from a null pointer, so null becomes an empty name, which
    // matches neither test.
    const std::string_view n = name != nullptr ? name : "";
    if (n == "COMP")
        return std::make_unique<CNQFXPdlCompVst> (audioMaster);
    if (n == "ACOUSTIC")
        return std::make_unique<CNQFXPdlAcousticVst> (audioMaster);
    return nullptr;
}
