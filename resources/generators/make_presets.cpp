// Writes the preset lists the library is completed with (resources/xml):
//   PresetGuitarPrograms.xml: "Initial Program" (the guitar template itself) and one program per amp
//     model with every amp control at its default, the rest of the chain as in the template;
//   PresetSievePrograms.xml: the Sieve template and, when the easy-edit preset sets are in the
//     program, each instrument part's Center preset of the Reduce set;
//   PresetRhythmPatterns.xml: empty (the patterns' audio is not made here).
// Usage: make_presets <output folder>. The same program gives the same bytes on every run: IDs come
// from the SHA-1 of fixed texts, dates are fixed, values come from the engine's own tables.

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKXml.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CMBXSha1.h"

#include <cstdio>
#include <memory>

namespace
{
// The release the presets arrive with; the library adds them to files written before it.
constexpr const char* release = "1.52.4";
constexpr const char* presetDate = "2026/12/17 12:00:00";

juce::String stableId (const juce::String& text) { return computeSha1Hex ("Plektra preset " + text).substring (0, 32); }

std::unique_ptr<juce::XmlElement> presetFile (const char* rootTag, const char* libraryId)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("Library", libraryId);
    return root;
}

bool write (const juce::File& folder, const char* name, const juce::XmlElement& root)
{
    const auto file = folder.getChildFile (name);
    (void) folder.createDirectory();
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 120;
    if (root.writeTo (file, format))
        return true;
    std::fprintf (stderr, "make_presets: cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}

const char* const instrumentParts[] = { "Guitar Solo CLASSIC", "Guitar Solo MODERN", "Guitar Solo METAL",
                                        "Guitar Backing CLASSIC", "Guitar Backing MODERN", "Guitar Backing METAL",
                                        "Acoustic Guitar", "Bass", "Vocal" };
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_presets <output folder>\n");
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    auto* resources = CMBXResource::getInstance();

    // Guitar programs.
    auto guitar = presetFile ("Root", "5b8e2f7a1c0d4936b4e8a2d9c7f16e05");
    auto* guitarRelease = guitar->createNewChildElement ("Release");
    guitarRelease->setAttribute ("Version", release);
    auto guitarTemplate = resources->loadXml ("GuitarProgram_Template", "xml");
    if (guitarTemplate == nullptr)
    {
        std::fprintf (stderr, "make_presets: the guitar template is missing\n");
        return 1;
    }
    guitarRelease->addChildElement (new juce::XmlElement (*guitarTemplate));

    auto* engine = CPKEffectManager::getInstance();
    const int ampModule = 3;
    for (int model = 0; model < CPKEffectTables::numModels (ampModule); ++model)
    {
        auto* program = CPKLibData::createFromXml (guitarTemplate.get());
        engine->applyGuitarProgram (program, true);
        program->release();
        engine->selectModel (model, ampModule, false, false, false, false, false);
        const int params = engine->getNumProgramParameters (0, ampModule, model);
        for (int p = 0; p < params; ++p)
            engine->setParameterValue (0, p, engine->getParameterDefault (0, p, ampModule), ampModule, false);
        CPKFXData* captured = engine->captureGuitarProgram (false);
        if (captured == nullptr || captured->getXml() == nullptr)
        {
            std::fprintf (stderr, "make_presets: no program for amp model %d\n", model);
            return 1;
        }
        juce::XmlElement item (*captured->getXml());
        captured->release();
        juce::String modelName;
        engine->getModelName (modelName, ampModule, model, false);
        const auto id = stableId ("amp " + juce::String (model) + " " + modelName);
        CPKXml::setString (item, "ID", id);
        CPKXml::setString (item, "OriginalID", id);
        CPKXml::setString (item, "Name", modelName);
        if (auto* amp = item.getChildByName ("Amp"))
            CPKXml::setString (*amp, "ModelName", modelName);
        CPKXml::setString (item, "Comment", "The " + modelName + " amp model with every control at its default.");
        CPKXml::setString (item, "Author", "ALDOR");
        CPKXml::setString (item, "Year", "2026");
        CPKXml::setString (item, "DateAdded", presetDate);
        CPKXml::setString (item, "DateModified", presetDate);
        guitarRelease->addChildElement (new juce::XmlElement (item));
    }
    CPKEffectManager::releaseInstance();

    // Sieve programs.
    auto sieve = presetFile ("PresetSievePrograms", "d2c94a61e8f54b07a3b1c6e0f9d8725b");
    auto* sieveRelease = sieve->createNewChildElement ("Release");
    sieveRelease->setAttribute ("Version", release);
    if (auto sieveTemplate = resources->loadXml ("SieveProgram_Template", "xml"))
        sieveRelease->addChildElement (new juce::XmlElement (*sieveTemplate));
    if (auto reduce = resources->loadXml ("SieveEasyEditPresets_Reduce", "xml"))
    {
        for (int part = 0; part < 9; ++part)
            for (auto* preset : reduce->getChildIterator())
            {
                if (CPKXml::getInt (*preset, "InstPart") != part || CPKXml::getInt (*preset, "Pan") != 4)
                    continue;
                juce::XmlElement item (*preset);
                CPKXml::removeAttribute (item, "InstPart");
                CPKXml::removeAttribute (item, "Pan");
                const auto id = stableId ("sieve center " + juce::String (part));
                CPKXml::setString (item, "ID", id);
                CPKXml::setString (item, "OriginalID", id);
                CPKXml::setString (item, "Name", juce::String (instrumentParts[part]) + " (Center) Reduction");
                sieveRelease->addChildElement (new juce::XmlElement (item));
                break;
            }
    }

    auto rhythm = presetFile ("Root", "");
    rhythm->removeAttribute ("Library");

    const bool ok = write (folder, "PresetGuitarPrograms.xml", *guitar) && write (folder, "PresetSievePrograms.xml", *sieve)
                    && write (folder, "PresetRhythmPatterns.xml", *rhythm);
    CMBXResource::releaseInstance();
    return ok ? 0 : 1;
}
