/*
 * Hands design parameters to the owned designer; with none installed, setters do nothing and the
 * answers are 0. A change here leaves the coefficient table a subclass has already built as it
 * was.
 */
#include "externals/Kelpie/library/dsp/CFirLpfBase.h"

void CFirLpfBase::setFilter (int length, int sampleRate, int cutoffHz, double gainDb)
{
    if (designer == nullptr)
        return;
    designer->setLength (length);
    designer->setSampleRate (sampleRate);
    designer->setCutoff (cutoffHz);
    designer->setGainDb (gainDb);
}

unsigned CFirLpfBase::getDelay() const
{
    return designer != nullptr ? designer->getDelay() : 0;
}

double CFirLpfBase::setAttenuation (double dB)
{
    return designer != nullptr ? designer->setAttenuation (dB) : 0.0;
}

int CFirLpfBase::setBesselTerms (int k)
{
    return designer != nullptr ? designer->setBesselTerms (k) : 0;
}
