#pragma once

#include "effects/utility/CNQFXShelvingHighEqVst.h"

// A stereo emphasis unit; nothing in the program creates one.
class CNQFXShelvingHighEqEmphasisVst : public CNQFXShelvingHighEqVst
{
public:
    explicit CNQFXShelvingHighEqEmphasisVst (audioMasterCallback audioMaster)
        : CNQFXShelvingHighEqVst (audioMaster, kEmphasisGainDb, 2)
    {
        setUniqueID (makeFourCC ('S', 'E', 'E', 'M'));
    }

    bool getEffectNameImpl (char* name) noexcept override
    {
        answerText (name, kNameBytes, "EMPHASIS");
        return true;
    }
    bool getProductStringImpl (char* text) noexcept override
    {
        answerText (text, kProductBytes, "EMPHASIS");
        return true;
    }
};
