#include "externals/Kelpie/library/converters/CAudioFileConverterBase.h"

#include "externals/Kelpie/library/CAudioFileWriteBase.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/CBinaryFile64.h"
#include "externals/Kelpie/library/converters/CConverterDspBase.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t knownRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 2822400, 5644800, 11289600};

bool fitsJob (uint16_t count, uint16_t jobChannels)
{
    return count >= 1 && count <= jobChannels;
}

int fileError (const CAudioPlayerInput* in)
{
    const auto* file = dynamic_cast<const CBinaryFile64*> (in);
    return file != nullptr ? file->getLastError() : 0;
}
} // namespace

CAudioFileConverterBase::CAudioFileConverterBase (uint16_t channelsArg)
    // The buffers hold two channels; a job of any other count is built inert and refuses set-up.
    : channels (channelsArg >= 1 && channelsArg <= 2 ? channelsArg : 0)
{
    inputBuffer = std::make_unique<CSimpleBufferPcm> (inputFrames, channels);
    dynamicControl = std::make_unique<CDynamicControl> (channels);
    levels.assign (channels, 0.0f);
}

CAudioFileConverterBase::~CAudioFileConverterBase() = default;

bool CAudioFileConverterBase::addListener (CAudioFileConverterListener* l)
{
    if (converting.load() || l == nullptr)
        return false;
    CZdcListenerOwner::addListener (l);
    return true;
}

bool CAudioFileConverterBase::removeListener (CAudioFileConverterListener* l)
{
    if (converting.load())
        return false;
    CZdcListenerOwner::removeListener (l);
    return true;
}

CDynamicControlParams& CAudioFileConverterBase::getDynamicControl() noexcept
{
    return *dynamicControl;
}

int CAudioFileConverterBase::inputRateNumber (uint32_t rate) noexcept
{
    for (int i = 0; i < 9; ++i)
        if (knownRates[i] == rate)
            return i;
    return -1;
}

int CAudioFileConverterBase::pairIndexOf (uint32_t inputRate, uint32_t outputRate, const uint32_t* outputRates, int outputCount) noexcept
{
    int out = -1;
    for (int i = 0; i < outputCount && out < 0; ++i)
        if (outputRates[i] == outputRate)
            out = i;
    const int in = inputRateNumber (inputRate);
    return in < 0 || out < 0 ? -1 : outputCount * in + out;
}

bool CAudioFileConverterBase::setInputOutput (CAudioPlayerInput* in, CAudioRecorderOutput* out)
{
    if (converting.load())
        return false;
    input = in;
    output = out;
    if (in == nullptr || out == nullptr)
        return false;
    if (channels == 0 || ! fitsJob (in->getNumChannels(), channels) || ! fitsJob (out->getNumChannels(), channels))
        return false;
    if (! createConverter())
        return false;
    if (static_cast<uint16_t> (converter->getNumChannels()) != dynamicControl->getChannelCount())
    {
        auto fresh = std::make_unique<CDynamicControl> (in->getNumChannels());
        int inCurve = 0, outCurve = 0;
        float inSeconds = 0.0f, outSeconds = 0.0f;
        dynamicControl->getFade (&inCurve, &inSeconds, &outCurve, &outSeconds);
        fresh->setGainDb (dynamicControl->getGainDb());
        fresh->setPan (dynamicControl->getPan());
        fresh->setDcCut (static_cast<unsigned> (dynamicControl->isDcCut()));
        fresh->setFade (inCurve, inSeconds, outCurve, outSeconds);
        dynamicControl = std::move (fresh);
    }
    blockFrames = computeBlockFrames();
    setupDynamicControl();
    return blockFrames > 0 && prepare();
}

bool CAudioFileConverterBase::chooseConverter (int index,
                                               const std::function<std::unique_ptr<CConverterDspBase> (int channels)>& make)
{
    if (converter != nullptr)
    {
        if (index == converterIndex && input->getNumChannels() == converter->getNumChannels())
        {
            converter->reset();
            return true;
        }
        converter.reset();
    }
    converterIndex = -1;
    if (index < 0)
        return false;
    converter = make (input->getNumChannels());
    if (converter == nullptr)
        return false;
    converterIndex = index;
    return true;
}

uint32_t CAudioFileConverterBase::latencyFrames (bool roundUp) const
{
    uint32_t L = converter->getLatency();
    if (dsdInput())
        L = roundUp ? (L + 7) & ~7u : L & ~7u;
    return L;
}

void CAudioFileConverterBase::convert()
{
    // A second run from a listener or another thread is refused; the list stays fixed throughout,
    // so listeners may not add or remove themselves from their notifications either.
    if (converting.exchange (true))
        return;
    if (input == nullptr || output == nullptr || converter == nullptr || blockFrames == 0)
    {
        callListeners ([this] (CAudioFileConverterListener* l) { l->conversionAborted (this); });
        converting.store (false);
        return;
    }
    failed = false;
    readErrorAtStart = fileError (input);
    dynamicControl->setPositionSeconds (0.0);
    dynamicControl->reset();
    copyMetaData();
    copyMarkers();
    cancelRequested.store (false);

    if (input->getSampleRate() == output->getSampleRate() && input->isCompressed() == 0 && dynamicControl->isNeutral())
    {
        processSameRate();
    }
    else
    {
        primeConverter();
        processBody();
        flushConverter();
    }
    if (stopping())
        callListeners ([this] (CAudioFileConverterListener* l) { l->conversionAborted (this); });
    else
        callListeners ([this] (CAudioFileConverterListener* l) { l->conversionFinished (this); });
    converting.store (false);
}

void CAudioFileConverterBase::copyMetaData()
{
    output->getMetaData().copyFrom (input->getMetaData());
}

void CAudioFileConverterBase::copyMarkers()
{
    output->getMarker().copyFrom (input->getMarker());
}

void CAudioFileConverterBase::notifyLevels (int status)
{
    int hours = 0, minutes = 0;
    float seconds = 0.0f;
    input->getPositionHms (hours, minutes, seconds);
    const auto percent = static_cast<float> (input->getPositionPercent());
    callListeners ([&] (CAudioFileConverterListener* l) {
        l->conversionProgress (this, hours, minutes, seconds, percent, levels.data(), status);
    });
}

void CAudioFileConverterBase::notifyPlainProgress()
{
    std::fill (levels.begin(), levels.end(), 0.0f);
    notifyLevels (0);
}

void CAudioFileConverterBase::noteReadResult (uint32_t got, uint32_t requested)
{
    // A reader that keeps an error code tells a failed read from the end of the file.
    if (got < requested && readErrorAtStart == 0 && fileError (input) != 0)
        failed = true;
}

uint32_t CAudioFileConverterBase::readFloat (float* const* buffer, uint32_t frames)
{
    const uint32_t got = input->readFloat (buffer, frames, 0);
    noteReadResult (got, frames);
    return failed ? 0 : got;
}

uint32_t CAudioFileConverterBase::readInt (int32_t* const* buffer, uint32_t frames)
{
    const uint32_t got = input->readInt (buffer, frames, 0);
    noteReadResult (got, frames);
    return failed ? 0 : got;
}

uint32_t CAudioFileConverterBase::readDsd (uint8_t* const* buffer, uint32_t bits)
{
    const uint32_t got = input->readDsd (buffer, bits, 0);
    noteReadResult (got, bits);
    return failed ? 0 : got;
}

uint32_t CAudioFileConverterBase::checkWrite (uint32_t written, uint32_t requested)
{
    const auto* file = dynamic_cast<const CAudioFileWriteBase*> (output);
    if (written < requested || (file != nullptr && file->getWriteError() != 0))
        failed = true;
    return written;
}

uint16_t CAudioFileConverterBase::inputChannels() const
{
    return input->getNumChannels();
}

bool CAudioFileConverterBase::dsdInput() const
{
    return input->getSampleRate() >= 2822400;
}

void CAudioFileConverterBase::upMix (float* const* buffer, uint32_t frames) const
{
    const uint16_t to = std::min<uint16_t> (output->getNumChannels(), channels);
    for (uint16_t k = inputChannels(); k < to; ++k)
        std::memmove (buffer[k], buffer[0], frames * sizeof (float));
}

void CAudioFileConverterBase::upMixBytes (uint8_t* const* buffer, uint32_t bytes) const
{
    const uint16_t to = std::min<uint16_t> (output->getNumChannels(), channels);
    for (uint16_t k = inputChannels(); k < to; ++k)
        std::memmove (buffer[k], buffer[0], bytes);
}

void CAudioFileConverterBase::feedFadedLatency (const std::function<void (float** in, uint32_t frames)>& feed)
{
    const uint32_t L = latencyFrames (false);
    float** in = inputBuffer->getBuffers();
    for (uint32_t fed = 0; fed < L;)
    {
        if (stopping())
            return;
        const uint32_t got = readFloat (in, std::min (L - fed, blockFrames));
        if (got == 0)
            break;
        kelpie::applyFadeIn (in, in, got, inputChannels(), L, fed, 0);
        fed += got;
        feed (in, got);
        notifyProgress();
    }
}
