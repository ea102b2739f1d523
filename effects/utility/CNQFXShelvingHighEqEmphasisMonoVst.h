#pragma once

#include "effects/utility/CNQFXShelvingHighEqVst.h"

// The emphasis unit on the mono guitar signal: +4.5 dB above 3581 Hz, ahead of the pickup stage and the chain.
class CNQFXShelvingHighEqEmphasisMonoVst : public CNQFXShelvingHighEqVst
{
public:
    explicit CNQFXShelvingHighEqEmphasisMonoVst (audioMasterCallback audioMaster)
        : CNQFXShelvingHighEqVst (audioMaster, kEmphasisGainDb, 1)
    {
        setUniqueID (makeFourCC ('S', 'H', 'E', 'M'));
    }

    bool getEffectNameImpl (char* name) noexcept override
    {
        answerText (name, kNameBytes, "EMPHASIS MONO");
        return true;
    }
    bool getProductStringImpl (char* text) noexcept override
    {
        answerText (text, kProductBytes, "EMPHASIS MONO");
        return true;
    }
};
