// The Modulation module's models on 256-frame blocks beside open modulation plug-ins hosted
// through lilv in the same run.
#include "PeerBench.h"

#include "effects/modulation/ModulationModelFactory.h"

namespace
{
const char* const kNames[] = { "CLASSIC CHORUS", "MULTI TAP CHORUS", "STEREO CHORUS", "CLASSIC FLANGER",
                               "BI CHORUS",      "DUO PHASE",        "TEXTREM",       "ROTARY",
                               "PITCH SHIFTER",  "MOD DELAY",        "FILTRON",       "TALK MOD" };

const bool registered = []
{
    for (int type = 0; type <= 11; ++type)
        peerbench::registerUnit (kNames[type], [type] { return createModulationModel (type, nullptr); }, 3);
    const std::string calf = "http://calf.sourceforge.net/plugins/";
    peerbench::registerPeer ("Multi Chorus", calf + "MultiChorus");
    peerbench::registerPeer ("Flanger", calf + "Flanger");
    peerbench::registerPeer ("Phaser", calf + "Phaser");
    peerbench::registerPeer ("Pitch", calf + "Pitch");
    peerbench::registerPeer ("Rotary Speaker", calf + "RotarySpeaker");
    peerbench::registerPeer ("Envelope Filter", calf + "EnvelopeFilter");
    peerbench::registerPeer ("Pulsator", calf + "Pulsator");
    peerbench::registerPeer ("Vintage Delay", calf + "VintageDelay");
    const std::string gx = "http://guitarix.sourceforge.net/plugins/";
    peerbench::registerPeer ("gx flanger", gx + "gx_flanger#_flanger");
    peerbench::registerPeer ("gx phaser", gx + "gx_phaser#_phaser");
    return true;
}();
} // namespace
