/*
 * Supplies a voicing that shapes all four equaliser bands and mixes in two reflections of opposite
 * sign.
 */
#include "effects/cabinet/CNQFXCabAldorTamarindVst.h"

// Reflections need no sorting, because the block routine reaches back by the larger delay: here
// 32, although the second is 25.
const CNQFXCabVst::CabinetVoicing CNQFXCabAldorTamarindVst::kVoicing = {
    {90.0f, 140.0f, 12.0f, 2.5f, 2313.0f, 2.5f, 1.6f, 1136.0f, -5.1f, 3.0f, 12000.0f, -9.0f, 0.4f},
    {0.2666456f,  0.7539372f,  1.0f,        0.8778466f,   0.5294925f,  0.03242537f, -0.4846411f,
     -0.7786139f, -0.6822029f, -0.2830812f, 0.1631209f,   0.4211498f,  0.3838552f,  0.1025586f,
     -0.1389179f, -0.2293957f, -0.2034184f, -0.03303109f, 0.11697353f, 0.05464195f},
    0.022845747f,
    32,
    -0.33331302f,
    25,
    0.045440678f,
};

CNQFXCabAldorTamarindVst::CNQFXCabAldorTamarindVst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB ALDOR Tamarind", kUniqueId, kVoicing)
{
}
