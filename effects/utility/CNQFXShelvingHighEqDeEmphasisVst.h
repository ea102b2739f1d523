#pragma once

#include "effects/utility/CNQFXShelvingHighEqVst.h"

// The de-emphasis unit on the stereo chain output: the exact complement of the emphasis shelf.
class CNQFXShelvingHighEqDeEmphasisVst : public CNQFXShelvingHighEqVst
{
public:
    explicit CNQFXShelvingHighEqDeEmphasisVst (audioMasterCallback audioMaster)
        : CNQFXShelvingHighEqVst (audioMaster, -kEmphasisGainDb, 2)
    {
        setUniqueID (makeFourCC ('S', 'E', 'D', 'E'));
    }

    bool getEffectNameImpl (char* name) noexcept override
    {
        answerText (name, kNameBytes, "DE EMPHASIS");
        return true;
    }
    bool getProductStringImpl (char* text) noexcept override
    {
        answerText (text, kProductBytes, "DE EMPHASIS");
        return true;
    }
};
