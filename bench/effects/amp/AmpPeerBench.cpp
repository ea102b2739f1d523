// Every main-family amp model and every cabinet model beside the open amp and cabinet plug-ins of the
// same kind, hosted through lilv in the same run, on the same 256-frame blocks (signal and silence).
#include "PeerBench.h"

#include "effects/amp/AmpModelFactory.h"
#include "effects/amp/CNQFXAmpVst.h"
#include "effects/cabinet/CabinetModelFactory.h"
#include "effects/framework/CNQFXVst.h"

namespace
{
const bool registered = []
{
    for (int type = 0; type < kNumAmpModels; ++type)
        peerbench::registerUnit ("amp " + std::to_string (type), [type] { return createAmpModel (type, nullptr); }, 1);
    for (int type = 0; type < kNumCabinetModels; ++type)
        peerbench::registerUnit ("cabinet " + std::to_string (type),
                                 [type] { return createCabinetModel (type, nullptr); }, 1);
    const std::string gx = "http://guitarix.sourceforge.net/plugins/";
    peerbench::registerPeer ("Amp (gx amp)", gx + "gx_amp#GUITARIX");
    peerbench::registerPeer ("Amp, no cabinet (gx amp)", gx + "gx_amp#GUITARIX", {{"Cabinet", 0.0f}});
    peerbench::registerPeer ("Metal amp (gx)", gx + "gxmetal_amp#metal_amp");
    peerbench::registerPeer ("Cabinet (gx)", gx + "gx_cabinet#CABINET");
    return true;
}();
} // namespace
