/*
 * Draws a picture of power tubes that glows with the amplifier's level. Each paint asks the engine
 * for the current amp model, looks up its base and emission pictures, and stacks base, glow and
 * top in that order. Since nothing about the model is kept between paints, a change needs only a
 * repaint, which can be requested through a posted message.
 */
#include "common/panes/side/CPKTubePane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/widgets/CPKImageManager.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>

namespace
{
constexpr int baseGroup = 30, emissionGroup = 31, topGroup = 32;

// By amp model index: the power tubes and how many.
const std::pair<const char*, const char*> tubePictureTable[CPKTubePane::numAmpModels] = {
    { "TubeBase_EL84_2Tubes", "TubeEmission_2Tubes" },  { "TubeBase_EL84_2Tubes", "TubeEmission_2Tubes" },
    { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },  { "TubeBase_6L6_4Tubes", "TubeEmission_4Tubes" },
    { "TubeBase_KT66_2Tubes", "TubeEmission_2Tubes" },  { "TubeBase_EL34_2Tubes", "TubeEmission_2Tubes" },
    { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },  { "TubeBase_6881_4Tubes", "TubeEmission_4Tubes" },
    { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },  { "TubeBase_6L6_4Tubes", "TubeEmission_4Tubes" },
    { "TubeBase_6L6_4Tubes", "TubeEmission_4Tubes" },   { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },
    { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },  { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },
    { "TubeBase_6V6_2Tubes", "TubeEmission_2Tubes" },   { "TubeBase_5881S_2Tubes", "TubeEmission_2Tubes" },
    { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },  { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },
    { "TubeBase_EL84_4Tubes", "TubeEmission_4Tubes" },
};
} // namespace

CPKTubePane::CPKTubePane()
    : juce::Component ("PKTubePane"),
      effectManager (CPKEffectManager::instance()),
      imageManager (CPKImageManager::instance())
{
    // The top layer is the same for every model, so it is fetched once here; paint() replaces only
    // layers 0 and 1.
    layers[2] = CPKSide::image (topGroup, "TubeTop");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setSize (121, 87);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKTubePane::~CPKTubePane()
{
    if (effectManager != nullptr)
        effectManager->removeListener (this);
}

std::pair<const char*, const char*> CPKTubePane::picturesFor (int model) noexcept
{
    // Guards the table lookup: -1, which paint() passes when there is no engine, or an index of
    // numAmpModels and above gives two empty names, and paint() then leaves out both layers.
    if (model < 0 || model >= numAmpModels)
        return { "", "" };
    return tubePictureTable[model];
}

// Posting defers the repaint to the message loop, where handleMessage() recognises it by its id
// and ignores other messages.
void CPKTubePane::postRepaint() { postMessage (new CPKPostedMessage (repaintMessage, 0, 0)); }

void CPKTubePane::handleMessage (const juce::Message& message)
{
    if (CPKPostedMessage::idOf (message) == repaintMessage)
        repaint();
}

void CPKTubePane::paint (juce::Graphics& g)
{
    const int model = effectManager != nullptr ? effectManager->getCurrentModel (3) : -1;
    const auto [base, emission] = picturesFor (model);
    layers[0] = *base != 0 ? CPKSide::image (baseGroup, base) : nullptr;
    layers[1] = *emission != 0 ? CPKSide::image (emissionGroup, emission) : nullptr;
    emissionLevel = 0.0f;
    if (effectManager != nullptr)
        if (auto* amp = effectManager->getEffect (0, 3, -1))
            emissionLevel = amp->getParameter (1);
    // NaN has to be caught before the clamp: its comparisons are all false, so jlimit would pass
    // it through as an opacity.
    if (std::isnan (emissionLevel))
        emissionLevel = 0.0f;
    emissionLevel = juce::jlimit (0.0f, 1.0f, emissionLevel);

    // Only the middle layer varies: a level of 0.25 draws the glow at a quarter strength over the
    // opaque base, and the top then covers both at full opacity.
    const float opacity[] = { 1.0f, emissionLevel, 1.0f };
    for (int i = 0; i < 3; ++i)
    {
        auto* picture = layers[(size_t) i];
        if (picture == nullptr)
            continue;
        g.setOpacity (opacity[i]);
        g.drawImage (*picture, 0, 0, getWidth(), getHeight(), 0, 0, picture->getWidth(), picture->getHeight(), false);
    }
}
