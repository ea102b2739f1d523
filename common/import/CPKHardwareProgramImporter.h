#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Turns the program files of the Sundial hardware unit (".sdlp": a 32-byte header and 92-byte
// program records; a file of exactly 11072 bytes is a bank of 120) into guitar programs of the
// library, converting the unit's effect set and pedal assignments into the nine-module chain.
//
// Every model, reverb and pedal-target code is checked against what the effect engine offers: a
// record that names something the engine does not have is skipped and counted, never stored as a
// program that would load wrongly. Values that the conversion lowers (by 45 or 50) are clamped to
// the range of the parameter they go to.
class CPKHardwareProgramImporter
{
public:
    static constexpr int headerBytes = 32;
    static constexpr int recordBytes = 92;
    static constexpr int bankPrograms = 120;
    static constexpr int64_t bankFileBytes = headerBytes + bankPrograms * recordBytes; // 11072

    struct Result
    {
        bool readable = false; // false: the file could not be opened or read; nothing was added
        int programs = 0;      // records in the file
        int added = 0;
        int skipped = 0; // records naming models or targets the engine does not have
        juce::String error;
    };

    using Record = std::array<uint8_t, recordBytes>;

    // What the conversion asks of the effect engine: its modules, models and parameters.
    class EffectCatalog
    {
    public:
        virtual ~EffectCatalog() = default;
        virtual int getModelCount (int module) const = 0;
        virtual juce::String getModuleName (int module) const = 0;
        virtual juce::String getModelName (int module, int model) const = 0;
        virtual int getEffectVersion (int module, int model) const = 0;
        virtual int getNumParameterControls (int module, int model) const = 0;
        virtual int getNumProgramParameters (int module, int model) const = 0;
        virtual double getParameterMin (int module, int model, int index) const = 0;
        virtual double getParameterMax (int module, int model, int index) const = 0;
    };

    // [message] Reads the file and adds its programs to the selected editable library (and always
    // the master library), then tells the library views once.
    Result importHardwareProgramFile (const juce::File& file);

    // The records of a file: 120 of a bank, else one from the first 124 bytes (missing bytes 0).
    // Empty, with readable false and an error, when the file cannot be read.
    static std::vector<Record> readRecords (const juce::File& file, Result& result);
    // One record as a guitar-program "Item"; null when the record names something the engine does
    // not have.
    static std::unique_ptr<juce::XmlElement> convertRecord (const Record& record, const EffectCatalog& catalog, const juce::Uuid& id);

};

// Free form of the import, as the menu command calls it.
inline CPKHardwareProgramImporter::Result importHardwareProgramFile (const juce::File& file)
{
    CPKHardwareProgramImporter converter;
    return converter.importHardwareProgramFile (file);
}
