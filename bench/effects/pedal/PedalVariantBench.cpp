// The earlier COMP and ACOUSTIC pedals beside their live models, on 256-frame blocks, with an open
// compressor plug-in hosted through lilv in the same run.
#include "PeerBench.h"

#include "effects/framework/CNQFXVst.h"
#include "effects/pedal/PedalModelFactory.h"

namespace
{
const bool registered = []
{
    peerbench::registerUnit ("COMP MK", [] { return createPedalModel (0, nullptr); }, 1);
    peerbench::registerUnit ("COMP", [] { return createPedalVariant ("COMP", nullptr); }, 1);
    peerbench::registerUnit ("ACOUSTIC MK", [] { return createPedalModel (1, nullptr); }, 1);
    peerbench::registerUnit ("ACOUSTIC", [] { return createPedalVariant ("ACOUSTIC", nullptr); }, 1);
    peerbench::registerPeer ("Compressor", "http://calf.sourceforge.net/plugins/Compressor");
    return true;
}();
} // namespace
