#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/ModelRecords.h"

// The high-definition reverb family: three models of one network with a 22-entry table that the
// engine's voicing editor sets in full. Values are limited to their records' ranges; loadDefaults
// changes nothing, so a model keeps its voicing until the engine sets new values.
class CNQFXRvbCalyxVst : public CNQFXTableModelVst
{
public:
    static constexpr const char* kFamilyName = "CALYX";

    // The family's value texts in table order; the models differ only in their defaults, so the
    // voicing editor shows every one of them alike.
    static constexpr const char* kOnOffNames[] = {"OFF", "ON"};
    static constexpr ValueTextRule kValueTexts[] = {
        textRule (ValueFormat::tenth),                   // PRE LPF
        textRule (ValueFormat::integer),                 // PRE DELAY
        textRule (ValueFormat::tenth),                   // TIME
        textRule (ValueFormat::tenth),                   // HI DAMP
        textRule (ValueFormat::tenth),                   // LO GAIN
        textRule (ValueFormat::tenth),                   // MIX
        textRule (ValueFormat::tenth),                   // INPUT
        textNames (ValueFormat::zeroOrNot, kOnOffNames), // BAND1
        textRule (ValueFormat::frequencyStep),           // BAND1 Fc
        textRule (ValueFormat::tenth),                   // BAND1 Q
        textRule (ValueFormat::tenth),                   // BAND1 GAIN
        textNames (ValueFormat::zeroOrNot, kOnOffNames), // BAND2
        textRule (ValueFormat::frequencyStep),           // BAND2 Fc
        textRule (ValueFormat::tenth),                   // BAND2 Q
        textRule (ValueFormat::tenth),                   // BAND2 GAIN
        textRule (ValueFormat::integer),                 // DIFFUSION1
        textRule (ValueFormat::integer),                 // DIFFUSION2
        textRule (ValueFormat::integer),                 // SIZE
        textRule (ValueFormat::integer),                 // DIFFUSION
        textRule (ValueFormat::frequencyStep),           // BASS CROSSOVER
        textRule (ValueFormat::rateStep),                // RATE
        textRule (ValueFormat::integer),                 // DEPTH
    };

protected:
    CNQFXRvbCalyxVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
