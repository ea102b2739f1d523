// libFuzzer target for the Sundial program files: any bytes as a file, its records converted over
// a small catalogue of modules and models. Any crash or sanitizer report is a fault.
#include "common/import/CPKHardwareProgramImporter.h"

#include "fuzz/FuzzScratch.h"

namespace
{
struct Catalog : CPKHardwareProgramImporter::EffectCatalog
{
    int getModelCount (int module) const override { return module == 1 ? 18 : module == 3 ? 40 : 12; }
    juce::String getModuleName (int module) const override { return "Module " + juce::String (module); }
    juce::String getModelName (int module, int model) const override { return juce::String (module) + "/" + juce::String (model); }
    int getEffectVersion (int, int) const override { return 1; }
    int getNumParameterControls (int, int model) const override { return 3 + model % 5; }
    int getNumProgramParameters (int, int) const override { return 1; }
    double getParameterMin (int, int, int index) const override { return index % 2 == 0 ? -20.0 : 0.0; }
    double getParameterMax (int, int, int) const override { return 100.0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File file (juce::String (fuzz::scratchFile ("programs.sdlp")));
    file.replaceWithData (data, size);
    CPKHardwareProgramImporter::Result result;
    const Catalog catalog;
    for (const auto& record : CPKHardwareProgramImporter::readRecords (file, result))
        (void) CPKHardwareProgramImporter::convertRecord (record, catalog, juce::Uuid::null());
    // Sizes near the bank's are where the reading rules change.
    if (size > 0)
    {
        std::vector<uint8_t> bank (static_cast<size_t> (CPKHardwareProgramImporter::bankFileBytes));
        for (size_t i = 0; i < bank.size(); ++i)
            bank[i] = data[i % size];
        file.replaceWithData (bank.data(), bank.size());
        for (const auto& record : CPKHardwareProgramImporter::readRecords (file, result))
            (void) CPKHardwareProgramImporter::convertRecord (record, catalog, juce::Uuid::null());
    }
    return 0;
}
