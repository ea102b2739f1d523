#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "BI CHORUS" model: two chorus units in series or in parallel.
class CNQFXModBiChorusVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModBiChorusVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    static constexpr VstInt32 kStart = 7;
    static constexpr VstInt32 kEnd = 8;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
};
