// Writes the effect models' names by the pictures that show them, one "picture\tname" line each, in
// the engine's own model and combination tables' order: the skin generator prints a model's picture
// with the model's own name, whatever the picture's key is spelt like.
// Usage: list_model_names <output file>. Written through a temporary file and renamed.

#include "common/effecttables/CPKEffectManagerTables.h"

#include <juce_core/juce_core.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: list_model_names <output file>\n");
        return 2;
    }
    juce::String out;
    for (int module = 0; module < CPKEffectTables::numModules; ++module)
        for (int m = 0; m < CPKEffectTables::numModels (module); ++m)
        {
            const auto* model = CPKEffectTables::model (module, m);
            if (model == nullptr)
                continue;
            const auto& c = model->columns;
            for (auto column : { ModelAttribute::ModuleImageKey, ModelAttribute::PaneImageKey, ModelAttribute::CatalogLogoKey,
                                 ModelAttribute::CatalogRackKey, ModelAttribute::CatalogItemKey })
                if (c[column].isNotEmpty())
                    out << c[column] << "\t" << c[ModelAttribute::ModelFullName] << "\n";
        }
    for (int i = 0; i < CPKEffectTables::numCombinations; ++i)
        if (const auto* combi = CPKEffectTables::combination (i))
            for (const char* key : { combi->ModuleImageKey, combi->CatalogLogoKey })
                if (key != nullptr && *key != 0)
                    out << key << "\t" << combi->DisplayName << "\n";
    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const auto temporary = target.getSiblingFile (target.getFileName() + ".tmp");
    if (! temporary.replaceWithText (out, false, false, "\n") || ! temporary.moveFileTo (target))
    {
        std::fprintf (stderr, "list_model_names: cannot write %s\n", argv[1]);
        temporary.deleteFile();
        return 1;
    }
    return 0;
}
