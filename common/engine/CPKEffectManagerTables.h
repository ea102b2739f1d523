#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The engine's constant tables: the nine modules, each module's models with their names and image
// keys, the catalog order, the number of edit-panel controls per model, the ready-made amp and
// cabinet combinations, and what each unit reports as its vendor version and its number of program
// parameters. Program data, built once and never changed, so any thread may read them.

struct ModuleAttribute
{
    const char* ModuleFullName;
    const char* ModuleFullNameNoSpace;
    const char* ModuleAbbrName;
    const char* ModuleImageName;
    int32_t DefaultPosX;
    int32_t DefaultPosY;
    bool CanOrder;
    bool CanDisconnect;
    bool CanBypass;
    bool IsSelectable;
    bool CanModelChange;
    int32_t DependenceModule;
    int32_t IsStereo;
};

// The eight text columns of a model row.
struct ModelAttribute
{
    enum Column
    {
        ModelFullName,
        ModelAbbrName,
        ModuleImageKey,
        PaneImageKey,
        CatalogLogoKey,
        CatalogRackKey,
        CatalogItemKey,
        LocalizedKey,
        numColumns
    };

    std::array<juce::String, numColumns> columns;
};

struct CombiAttribute
{
    int32_t AmpModel;
    int32_t CabinetModel;
    int32_t CatalogColumn;
    int32_t CatalogPage;
    const char* ModuleImageKey;
    const char* CatalogLogoKey;
    const char* DisplayName;
    bool UseDisplayNameAsHint;
};

struct CPKEffectTables
{
    static constexpr int numModules = 9;
    static constexpr int numCombinations = 20;

    // Unit kinds of the engine's getEffect addressing (0 is a module slot of the chain).
    enum UnitKind
    {
        kindModule = 0,
        kindHighPass = 1,
        kindPickup = 2,
        kindMetronome = 3,
        kindGuitarCanceller = 4,
        kindEcho = 5,
        kindLoudness = 6,
        kindMixer2 = 7,
        kindMixer5 = 8,
        kindEmphasis = 9,
        kindDeEmphasis = 10,
        kindProgramLevel = 11,
        kindCountIn = 12
    };

    // Null for a module outside 0..8.
    static const ModuleAttribute* module (int moduleIndex) noexcept;
    // Number of models of the module (Pedal FX 1 and 2 share one array); 0 outside 0..8.
    static int numModels (int moduleIndex) noexcept;
    static bool isValidModel (int moduleIndex, int model) noexcept { return model >= 0 && model < numModels (moduleIndex); }
    // Null for an unknown module or model.
    static const ModelAttribute* model (int moduleIndex, int model);
    // The model at a catalog position; -1 outside the table. Tuner and Noise Reduction list model 0 only.
    static int modelAtCatalogPosition (int moduleIndex, int position) noexcept;
    // Rows of the model's edit panel; 0 for the Tuner, unknown modules and models (Noise Reduction: 6).
    static int numControls (int moduleIndex, int model) noexcept;

    // getVendorVersion of the unit of (kind, module, model); 0 for anything unknown.
    static int32_t effectVersion (int kind, int moduleIndex, int model) noexcept;
    // The unit's program-parameter count (getCount 0); 0 for anything unknown.
    static int32_t numProgramParameters (int kind, int moduleIndex, int model) noexcept;

    static const CombiAttribute* combination (int index) noexcept;
    // The row pairing this amp with this cabinet; -1 when there is none.
    static int findCombination (int ampModel, int cabinetModel) noexcept;
};
