#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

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

// One control of a model's edit panel: its role, widget, images, place, hint and tooltip offset.
struct ControlAttribute
{
    enum Role : int32_t
    {
        Param = 0,
        Bypass = 1,
        ModelUp = 2,
        ModelDown = 3
    };
    enum Type : int32_t
    {
        Knob = 0,
        Button = 1,
        PedalSlider = 2,
        Slider = 3
    };

    int32_t ControlRole = Param;
    int32_t ControlType = Knob;
    juce::String ControlImageName1;
    juce::String ControlImageName2;
    bool HasState = false;
    int32_t ControlPosX = 0;
    int32_t ControlPosY = 0;
    bool ShowParamName = false;
    int32_t ParamNamePosX = 0;
    int32_t ParamNamePosY = 0;
    uint32_t ParamNameColor = 0xFFFFFFFF;
    juce::String LocalizedKey;
    int32_t TooltipOffsetX = 0;
    int32_t TooltipOffsetY = 0;
    bool UseControlRange = false;
    double ControlRangeMin = 0.0;
    double ControlRangeMax = 0.0;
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

    // The control layouts of modules 1..8 (the pedal modules share theirs): the parameter controls
    // in parameter order, then the bypass controls, then model up and model down. Null (or 0) for
    // the Tuner, a module outside 1..8, a model outside the module's range or a row past the end.
    static const std::vector<ControlAttribute>* controlRows (int moduleIndex, int model);
    static const ControlAttribute* controlRow (int moduleIndex, int model, int row);
    static int countControlRole (int moduleIndex, int model, int role);

    static const CombiAttribute* combination (int index) noexcept;
    // The row pairing this amp with this cabinet; -1 when there is none.
    static int findCombination (int ampModel, int cabinetModel) noexcept;
};
