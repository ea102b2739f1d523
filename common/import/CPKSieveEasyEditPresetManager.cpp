/*
 * Moves Sieve settings between preset XML and the effect engine. A preset is found by its InstPart
 * and Pan attributes, its values are sent to the engine, and a copy of its element stays in
 * lastApplied for later comparison. The numbering is offset by one: attribute Param1 belongs to
 * parameter 0, the mode, and Param(k + 1) to parameter k. Comparing includes Param1, applying
 * leaves it out. Without an engine no values are sent and no preset matches.
 */
#include "common/import/CPKSieveEasyEditPresetManager.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKSieveData.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/XmlReader.h"

namespace
{
constexpr int sieveKind = 4;

// Attribute names are matched without regard to case, as the files were written by hand as well.
juce::String attribute (const juce::XmlElement& e, const juce::String& name)
{
    const int i = CPKPreferences::findAttribute (&e, name);
    return i >= 0 ? e.getAttributeValue (i) : juce::String();
}

int intAttribute (const juce::XmlElement& e, const char* name) { return attribute (e, name).getIntValue(); }
double paramAttribute (const juce::XmlElement& e, int k) { return attribute (e, "Param" + juce::String (k)).getDoubleValue(); }

// The Sieve unit's parameter 0 tells the mode: zero is Reduce, anything else Extract. Without an
// engine the answer is Reduce.
bool extractMode()
{
    auto* engine = CPKEffectManager::instance();
    return engine != nullptr && engine->getParameterValue (sieveKind, 0, -1) != 0.0f;
}
} // namespace

juce::File CPKSieveEasyEditPresetManager::getUserPresetFile (bool extract)
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra"))
        .getChildFile (extract ? "SieveEasyEditPresets_Extract.xml" : "SieveEasyEditPresets_Reduce.xml");
}

std::unique_ptr<juce::XmlElement> CPKSieveEasyEditPresetManager::loadPresetSet (bool extract)
{
    const auto file = getUserPresetFile (extract);
    if (file.existsAsFile())
        if (auto root = plektra::platform::xml::parseFile (file))
            return root;
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->loadXml (extract ? "SieveEasyEditPresets_Extract" : "SieveEasyEditPresets_Reduce", "xml") : nullptr;
}

bool CPKSieveEasyEditPresetManager::presetMatchesProgram (const juce::XmlElement* preset)
{
    auto* engine = CPKEffectManager::instance();
    if (preset == nullptr || engine == nullptr)
        return false;
    const auto program = engine->holdCurrentSieveProgram();
    if (program == nullptr)
        return false;
    const int n = engine->getNumProgramParameters (sieveKind, -1, -1);
    for (int k = 1; k <= n; ++k)
    {
        // A program with fewer values than the engine reports is no match; the test also keeps the
        // index k - 1 inside params.
        if (static_cast<int> (program->params.size()) < k)
            return false;
        // The comparison is exact, without a tolerance, so the slightest change of one value ends
        // the match.
        if (paramAttribute (*preset, k) != program->params[static_cast<size_t> (k - 1)])
            return false;
    }
    return true;
}

void CPKSieveEasyEditPresetManager::applyPresetParameters (const juce::XmlElement& preset)
{
    auto* engine = CPKEffectManager::instance();
    if (engine == nullptr)
        return;
    const int n = engine->getNumProgramParameters (sieveKind, -1, -1);
    // Parameter 0 is the mode, which the caller switches itself.
    for (int k = 1; k < n; ++k)
        engine->setParameterValue (sieveKind, k, paramAttribute (preset, k + 1), -1, true);
}

// When a key occurs twice, the first element wins. A missing attribute reads as 0, so a preset
// without Pan counts as pan 0. The result points into the set and is valid only as long as the set
// lives.
const juce::XmlElement* CPKSieveEasyEditPresetManager::findPreset (const juce::XmlElement& set, int instPart, int pan)
{
    for (auto* p = set.getFirstChildElement(); p != nullptr; p = p->getNextElement())
        if (intAttribute (*p, "InstPart") == instPart && intAttribute (*p, "Pan") == pan)
            return p;
    return nullptr;
}

// The holder owns the set that the result points into, so the caller must keep it while using the
// result. Reduce is searched first; loading Extract then frees the Reduce set.
const juce::XmlElement* CPKSieveEasyEditPresetManager::findMatch (std::unique_ptr<juce::XmlElement>& holder) const
{
    for (bool extract : { false, true })
    {
        holder = loadPresetSet (extract);
        if (holder == nullptr)
            continue;
        for (auto* p = holder->getFirstChildElement(); p != nullptr; p = p->getNextElement())
            if (presetMatchesProgram (p))
                return p;
    }
    return nullptr;
}

int CPKSieveEasyEditPresetManager::findPresetInstPart() const
{
    std::unique_ptr<juce::XmlElement> holder;
    const auto* p = findMatch (holder);
    return p != nullptr ? intAttribute (*p, "InstPart") : -1;
}

int CPKSieveEasyEditPresetManager::findPresetPan() const
{
    std::unique_ptr<juce::XmlElement> holder;
    const auto* p = findMatch (holder);
    return p != nullptr ? intAttribute (*p, "Pan") : -1;
}

bool CPKSieveEasyEditPresetManager::isCurrentPresetUnchanged() const
{
    return lastApplied != nullptr && presetMatchesProgram (lastApplied.get());
}

bool CPKSieveEasyEditPresetManager::applyPreset (int instPart, int pan)
{
    const auto set = loadPresetSet (extractMode());
    const auto* preset = set != nullptr ? findPreset (*set, instPart, pan) : nullptr;
    if (preset == nullptr)
        return false;
    applyPresetParameters (*preset);
    // The set is freed on return, so lastApplied needs its own copy. A failed search has returned
    // before this, leaving the parameters and the remembered key as they were.
    lastApplied = std::make_unique<juce::XmlElement> (*preset);
    currentInstPart = instPart;
    currentPan = pan;
    return true;
}

void CPKSieveEasyEditPresetManager::applyCurrentPreset()
{
    // Loads the set of the opposite mode, so this must run while the engine still reports the old
    // one: in Reduce with key (3, 5), the Extract preset (3, 5) is applied.
    const auto set = loadPresetSet (! extractMode());
    const auto* preset = set != nullptr ? findPreset (*set, currentInstPart, currentPan) : nullptr;
    if (preset == nullptr)
        return;
    applyPresetParameters (*preset);
    lastApplied = std::make_unique<juce::XmlElement> (*preset);
}
