/*
 * Defines a mid-focused cabinet with two reflections; loading defaults applies these same values
 * again.
 */
#include "effects/cabinet/CNQFXCabSorrelVst.h"

const CNQFXCabVst::CabinetVoicing CNQFXCabSorrelVst::kVoicing = {
    {248.0f, 154.0f, 9.0f, 1.8f, 322.0f, 3.6f, 0.8f, 2947.0f, -2.2f, 3.0f, 1046.0f, -5.0f, 2.0f},
    {0.2225238f,   0.5686492f,  0.813082f,   1.0f,         0.998929f,     0.7239308f,   0.3431447f,
     -0.03655511f, -0.3455239f, -0.45212f,   -0.3373683f,  -0.1749227f,   0.002622906f, 0.1840682f,
     0.2169278f,   0.1543295f,  0.06630281f, -0.02941182f, -0.054927286f, -0.017738827f},
    0.013458254f,
    32,
    0.15151979f,
    25,
    -0.16665651f,
};

// The base constructor applies the voicing before this body runs, so an override added here would
// not take part in it.
CNQFXCabSorrelVst::CNQFXCabSorrelVst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB Sorrel", kUniqueId, kVoicing)
{
}
