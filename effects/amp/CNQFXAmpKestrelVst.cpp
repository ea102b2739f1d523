/*
 * Defines a voicing record and the component values it points to, and passes the record by
 * reference to the amplifier base.
 */
#include "effects/amp/CNQFXAmpKestrelVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// c1..c11: c5 is c1 + c2, c8 is c11 in parallel with 1 Mohm.
const float kKestrelComponents[11] = {2.2e-08f, 2.2e-08f,       33000.0f, 1000000.0f, 4.4e-08f, 33000.0f,
                                      4.7e-10f, 180327.859375f, 20000.0f, 1000000.0f, 220000.0f};

// The base copies the eleven components into each unit. Here c7 and c8 put the second high-pass
// corner at about 1878 Hz.
const AmpModelData kKestrelData = {
    "KESTREL",
    "AKST",
    {50, 50,  50,  50, 50,   50,  50, 1,    279, 7,  63,   5067, -70, 5, 1000, 90, 20, -80, 110,  80,
     8,  400, -60, 17, 1786, -35, 8,  4167, 65,  10, 1290, 170,  10,  1, 1,    1,  20, 115, 1373, -16},
    150,
    kAmpDesignedToneStack,
    kKestrelComponents,
};
} // namespace

CNQFXAmpKestrelVst::CNQFXAmpKestrelVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kKestrelData) {}

const AmpModelData& CNQFXAmpKestrelVst::modelData() noexcept
{
    return kKestrelData;
}
