// Every pedal model, and the earlier COMP and ACOUSTIC beside their live models, on 256-frame
// blocks, with open pedal plug-ins of the same kinds hosted through lilv in the same run.
#include "PeerBench.h"

#include "effects/framework/CNQFXVst.h"
#include "effects/pedal/PedalModelFactory.h"

namespace
{
const char* const kNames[kNumPedalModels] = { "COMP MK",   "ACOUSTIC MK", "VOLUME",     "ALDOR WAH",   "AUTO WAH",  "U-VIBE",
                                              "SABLE PHASE", "OCTAVE",    "RING MOD",   "TREBLE BOOST", "TUBE OD",  "SUPER OD",
                                              "ATELIER",   "FAT DIST",    "ORANGE DIST", "METAL DIST", "FUZZ",      "OCTA FUZZ" };

const bool registered = []
{
    for (int type = 0; type < kNumPedalModels; ++type)
        peerbench::registerUnit (kNames[type], [type] { return createPedalModel (type, nullptr); }, 1);
    peerbench::registerUnit ("COMP", [] { return createPedalVariant ("COMP", nullptr); }, 1);
    peerbench::registerUnit ("ACOUSTIC", [] { return createPedalVariant ("ACOUSTIC", nullptr); }, 1);
    const std::string gx = "http://guitarix.sourceforge.net/plugins/";
    peerbench::registerPeer ("Compressor (calf)", "http://calf.sourceforge.net/plugins/Compressor");
    peerbench::registerPeer ("Tube Screamer (gx ts9)", gx + "gxts9#ts9sim");
    peerbench::registerPeer ("Scream (gx)", gx + "gx_scream_#_scream_");
    peerbench::registerPeer ("Rangemaster (gx)", gx + "gx_rangem_#_rangem_");
    peerbench::registerPeer ("Fuzz (gx)", gx + "gx_fuzz_#fuzz_");
    peerbench::registerPeer ("Muff (gx)", gx + "gx_muff_#_muff_");
    peerbench::registerPeer ("DS-1 distortion (gx)", gx + "gx_bossds1_#_bossds1_");
    peerbench::registerPeer ("Hornet (gx)", gx + "gx_hornet_#_hornet_");
    peerbench::registerPeer ("Wah (gx colwah)", gx + "gx_colwah_#_colwah_");
    peerbench::registerPeer ("Auto wah (gx)", gx + "gxautowah#autowah");
    peerbench::registerPeer ("Phaser (calf)", "http://calf.sourceforge.net/plugins/Phaser");
    return true;
}();
} // namespace
