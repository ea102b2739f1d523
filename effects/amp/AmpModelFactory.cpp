/*
 * Maps an integer type to one of the concrete amplifier classes and returns it as an owned base
 * pointer. Each class differs here only in the constant table its constructor hands to
 * CNQFXAmpVst, so choosing the type chooses the voicing. The base header arrives through the model
 * headers, and the pointer conversions below need that complete type.
 */
#include "effects/amp/AmpModelFactory.h"

#include "effects/amp/CNQFXAmpAtelierClVst.h"
#include "effects/amp/CNQFXAmpAtelierOdVst.h"
#include "effects/amp/CNQFXAmpBurlap1X12Vst.h"
#include "effects/amp/CNQFXAmpBurlap4X10Vst.h"
#include "effects/amp/CNQFXAmpEbon2X12Vst.h"
#include "effects/amp/CNQFXAmpFennelTbVst.h"
#include "effects/amp/CNQFXAmpFennelVst.h"
#include "effects/amp/CNQFXAmpGorgeVst.h"
#include "effects/amp/CNQFXAmpIsle68PVst.h"
#include "effects/amp/CNQFXAmpIsle80SVst.h"
#include "effects/amp/CNQFXAmpIsle90SVst.h"
#include "effects/amp/CNQFXAmpIsleBluesVst.h"
#include "effects/amp/CNQFXAmpIsleModernVst.h"
#include "effects/amp/CNQFXAmpJuniperTbVst.h"
#include "effects/amp/CNQFXAmpJuniperVst.h"
#include "effects/amp/CNQFXAmpKestrelVst.h"
#include "effects/amp/CNQFXAmpPrairieHigainVst.h"
#include "effects/amp/CNQFXAmpQuarryVst.h"
#include "effects/amp/CNQFXAmpRaptureVst.h"

std::unique_ptr<CNQFXAmpVst> createAmpModel (int type, audioMasterCallback audioMaster)
{
    // The case numbers are the contract with callers: renumbering one makes an existing type value
    // build another amplifier. They run without gaps from 0 to 18, so a model added as case 19
    // needs kNumAmpModels raised to 20.
    switch (type)
    {
    case 0:
        return std::make_unique<CNQFXAmpFennelVst> (audioMaster);
    case 1:
        return std::make_unique<CNQFXAmpFennelTbVst> (audioMaster);
    case 2:
        return std::make_unique<CNQFXAmpJuniperVst> (audioMaster);
    case 3:
        return std::make_unique<CNQFXAmpJuniperTbVst> (audioMaster);
    case 4:
        return std::make_unique<CNQFXAmpIsleBluesVst> (audioMaster);
    case 5:
        return std::make_unique<CNQFXAmpIsle68PVst> (audioMaster);
    case 6:
        return std::make_unique<CNQFXAmpIsle80SVst> (audioMaster);
    case 7:
        return std::make_unique<CNQFXAmpIsle90SVst> (audioMaster);
    case 8:
        return std::make_unique<CNQFXAmpIsleModernVst> (audioMaster);
    case 9:
        return std::make_unique<CNQFXAmpGorgeVst> (audioMaster);
    case 10:
        return std::make_unique<CNQFXAmpPrairieHigainVst> (audioMaster);
    case 11:
        return std::make_unique<CNQFXAmpAtelierOdVst> (audioMaster);
    case 12:
        return std::make_unique<CNQFXAmpAtelierClVst> (audioMaster);
    case 13:
        return std::make_unique<CNQFXAmpEbon2X12Vst> (audioMaster);
    case 14:
        return std::make_unique<CNQFXAmpBurlap1X12Vst> (audioMaster);
    case 15:
        return std::make_unique<CNQFXAmpBurlap4X10Vst> (audioMaster);
    case 16:
        return std::make_unique<CNQFXAmpKestrelVst> (audioMaster);
    case 17:
        return std::make_unique<CNQFXAmpQuarryVst> (audioMaster);
    case 18:
        return std::make_unique<CNQFXAmpRaptureVst> (audioMaster);
    // Negative values land here too. Nothing is allocated on this path, and callers must test the
    // pointer before using it, because a failed allocation throws instead of returning null.
    default:
        return nullptr;
    }
}
