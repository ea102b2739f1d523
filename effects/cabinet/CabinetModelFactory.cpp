#include "effects/cabinet/CabinetModelFactory.h"

#include "effects/cabinet/CNQFXCabAldorFennelVst.h"
#include "effects/cabinet/CNQFXCabAldorJuniperVst.h"
#include "effects/cabinet/CNQFXCabAldorTamarindVst.h"
#include "effects/cabinet/CNQFXCabBurlap1X12Vst.h"
#include "effects/cabinet/CNQFXCabBurlap1X8Vst.h"
#include "effects/cabinet/CNQFXCabBurlap4X10Vst.h"
#include "effects/cabinet/CNQFXCabEbon2X10Vst.h"
#include "effects/cabinet/CNQFXCabEbon2X12Vst.h"
#include "effects/cabinet/CNQFXCabIsleH304X12Vst.h"
#include "effects/cabinet/CNQFXCabIsleT754X12Vst.h"
#include "effects/cabinet/CNQFXCabPrairieV304X12Vst.h"
#include "effects/cabinet/CNQFXCabSorrelVst.h"

std::unique_ptr<CNQFXVst> createCabinetModel (int type, audioMasterCallback audioMaster)
{
    switch (type)
    {
    case 0:
        return std::make_unique<CNQFXCabBurlap1X8Vst> (audioMaster);
    case 1:
        return std::make_unique<CNQFXCabBurlap1X12Vst> (audioMaster);
    case 2:
        return std::make_unique<CNQFXCabBurlap4X10Vst> (audioMaster);
    case 3:
        return std::make_unique<CNQFXCabEbon2X10Vst> (audioMaster);
    case 4:
        return std::make_unique<CNQFXCabEbon2X12Vst> (audioMaster);
    case 5:
        return std::make_unique<CNQFXCabAldorFennelVst> (audioMaster);
    case 6:
        return std::make_unique<CNQFXCabAldorJuniperVst> (audioMaster);
    case 7:
        return std::make_unique<CNQFXCabSorrelVst> (audioMaster);
    case 8:
        return std::make_unique<CNQFXCabAldorTamarindVst> (audioMaster);
    case 9:
        return std::make_unique<CNQFXCabIsleH304X12Vst> (audioMaster);
    case 10:
        return std::make_unique<CNQFXCabIsleT754X12Vst> (audioMaster);
    case 11:
        return std::make_unique<CNQFXCabPrairieV304X12Vst> (audioMaster);
    default:
        return nullptr;
    }
}
