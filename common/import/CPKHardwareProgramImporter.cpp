/*
 * Converts each record of a hardware program file and adds the result to the selected library.
 * readRecords() settles whether the file is usable, convertRecord() checks a record against the
 * running engine through EngineCatalog, and the library manager takes the finished item. The file
 * is not read until the engine is known to exist, and the library views are told once, after the
 * last record.
 */
#include "common/import/CPKHardwareProgramImporter.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibraryManager.h"
#include "marlow_juce/common/CPKGuidManager.h"

namespace
{
// The running effect engine as the conversion's catalogue.
class EngineCatalog : public CPKHardwareProgramImporter::EffectCatalog
{
public:
    explicit EngineCatalog (CPKEffectManager& e) : engine (e) {}
    int getModelCount (int module) const override { return engine.getModelCount (module); }
    juce::String getModuleName (int module) const override
    {
        juce::String s;
        engine.getModuleName (s, module);
        return s;
    }
    juce::String getModelName (int module, int model) const override
    {
        juce::String s;
        engine.getModelName (s, module, model, false);
        return s;
    }
    int getEffectVersion (int module, int model) const override { return static_cast<int> (engine.getEffectVersion (0, module, model)); }
    int getNumParameterControls (int module, int model) const override { return engine.getNumParameterControls (module, model); }
    int getNumProgramParameters (int module, int model) const override { return engine.getNumProgramParameters (0, module, model); }
    // The engine takes the parameter index before module and model, unlike this interface; all
    // three are ints here, so a swap would go unnoticed.
    double getParameterMin (int module, int model, int index) const override { return engine.getParameterMin (0, index, module, model); }
    double getParameterMax (int module, int model, int index) const override { return engine.getParameterMax (0, index, module, model); }

private:
    CPKEffectManager& engine;
};
} // namespace

CPKHardwareProgramImporter::Result CPKHardwareProgramImporter::importHardwareProgramFile (const juce::File& file)
{
    Result result;
    auto* engine = CPKEffectManager::instance();
    // readable is still false at this point, so the caller sees a failure with its reason in
    // error.
    if (engine == nullptr)
    {
        result.error = "The effect engine is not running.";
        return result;
    }
    const auto records = readRecords (file, result);
    if (! result.readable)
        return result;
    const EngineCatalog catalog (*engine);
    auto* manager = CPKLibraryManager::instance();
    CPKLibData* target = manager != nullptr ? manager->getSelectedLibrary (true) : nullptr;
    for (const auto& record : records)
    {
        // A default juce::Uuid is already random, so items get distinct ids even without the GUID
        // manager.
        juce::Uuid id;
        if (auto* guids = CPKGuidManager::instance())
            id = guids->createGuid();
        auto item = convertRecord (record, catalog, id);
        if (item == nullptr)
        {
            ++result.skipped;
            continue;
        }
        CPKAddItemOptions options;
        options.notify = false;
        options.checkSupported = true;
        // An item that is not stored raises neither counter: with 120 records, 3 skipped and 2
        // refused here, added ends at 115.
        if (manager != nullptr && manager->addItemFromXml (item.get(), target, options) != nullptr)
            ++result.added;
    }
    if (manager != nullptr)
        manager->notifyLibraryContentsChanged (target);
    return result;
}
