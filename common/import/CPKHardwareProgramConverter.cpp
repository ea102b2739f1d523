/*
 * Reads fixed-size program records from a file and turns each into an "Item" XML element with one
 * child per effect module. Small tables translate the record's model codes into the catalogue's
 * model numbers and say which bytes feed which parameters. The Converter walks through the
 * modules, writes their attributes and, along the way, works out the expression pedal's target and
 * the order of the modules in the chain. A code or target that the catalogue cannot satisfy makes
 * the whole conversion return null, so no partly filled item gets out.
 */
#include "common/import/CPKHardwareProgramImporter.h"

#include "common/library/CPKVersion.h"

#include <cmath>

#include <map>
#include <optional>
#include <vector>

namespace
{
// A parameter's source: a byte of the record less an offset, or a constant.
struct Source
{
    int byte = -1; // -1: the constant `value`
    int value = 0;
};
Source b (int byte, int offset = 0) { return { byte, offset }; }
Source constant (int v) { return { -1, v }; }

// Sub-index -> (target parameter, offset of the range).
using Targets = std::map<int, std::pair<int, int>>;

// `params` is positional: its entries become consecutively numbered Param attributes. `targets` is
// keyed by the sub-index of the expression pedal assignment and holds parameter indexes that count
// from 0.
struct ModelRow
{
    int model;
    std::vector<Source> params;
    Targets targets;
};

// The position in the list is the sub-index and the number there the parameter: plain ({ 0, 1, 3
// }) maps 0 to 0, 1 to 1 and 2 to 3, all without an offset.
Targets plain (std::initializer_list<int> params)
{
    Targets t;
    int sub = 0;
    for (int p : params)
        t[sub++] = { p, 0 };
    return t;
}

// Record codes and model numbers differ: code 2 is model 3, for instance. An unknown code gives no
// row, which ends the conversion.
std::optional<ModelRow> pedalRow (int code)
{
    switch (code)
    {
        case 0: return ModelRow { 0, { b (13), b (14) }, plain ({ 0, 1 }) };
        // Byte 16 is left out, so byte 17 becomes Param4. Each row has to name its bytes in
        // parameter order.
        case 1: return ModelRow { 1, { b (13), b (14), b (15), b (17) }, plain ({ 0, 1, 2 }) };
        case 2: return ModelRow { 3, { b (14), b (15), b (16), b (17) }, plain ({ 2 }) };
        // The offset of 50 appears twice, for the parameter and for the pedal's range, so that
        // both are lowered alike. A range of 0 to 100 becomes -50 to 50 before it is clamped.
        case 3: return ModelRow { 5, { b (13, 50), b (14), b (15) }, { { 0, { 0, 50 } }, { 1, { 1, 0 } } } };
        case 4: return ModelRow { 6, { b (13), b (14), b (15), b (16), b (17) }, plain ({ 0, 1, 2, 3 }) };
        case 5: return ModelRow { 7, { b (13), b (14), b (15) }, plain ({ 0, 1, 2 }) };
        case 6: return ModelRow { 8, { b (13), b (14), b (15), b (16) }, plain ({ 0, 1, 2, 3 }) };
        case 13: return ModelRow { 15, { b (13), b (14), b (15), b (16), b (17) }, plain ({ 0, 1, 2, 3, 4 }) };
        default:
            // Code 13 has its own case because it fills five parameters; the others from 7 to 15
            // share three bytes and go up by 2, so 9 is model 11.
            if (code >= 7 && code <= 15)
                return ModelRow { code + 2, { b (13), b (14), b (15) }, plain ({ 0, 1, 2 }) };
            return std::nullopt;
    }
}

// Codes 0 and 1 keep their number and 2 to 10 go up by one, so model 2 is never chosen.
std::optional<ModelRow> modulationRow (int code)
{
    const std::vector<Source> all { b (20), b (21), b (22), b (23), b (24), b (25) };
    switch (code)
    {
        case 0: return ModelRow { 0, { b (20), b (21), b (23), b (24) }, plain ({ 0, 1, 2 }) };
        case 1: return ModelRow { 1, { b (20), b (21), b (23), b (25) }, plain ({ 0, 1, 3 }) };
        case 2: return ModelRow { 3, all, plain ({ 0, 1, 2, 3, 5 }) };
        case 3: return ModelRow { 4, all, plain ({ 0, 1, 2, 3, 5 }) };
        case 4: return ModelRow { 5, { b (20), b (21), b (22), b (23), b (24) }, plain ({ 0, 1, 2, 3 }) };
        case 5: return ModelRow { 6, { b (20, 50), b (21), b (24), b (25) }, { { 0, { 0, 50 } }, { 1, { 1, 0 } }, { 2, { 3, 0 } } } };
        case 6:
            // The constant fills Param5, for which the record supplies no byte in this model.
            return ModelRow { 7, { b (20, 45), b (21), b (23, 45), b (24), constant (0) },
                              { { 0, { 0, 45 } }, { 1, { 1, 0 } }, { 2, { 2, 45 } }, { 3, { 3, 0 } } } };
        case 7: return ModelRow { 8, { b (20), b (21), b (23), b (24), b (25) }, plain ({ 0, 1, 3, 4 }) };
        case 8: return ModelRow { 9, all, plain ({ 0, 1, 2, 3, 5 }) };
        case 9: return ModelRow { 10, all, plain ({ 0, 1, 2, 3, 5 }) };
        case 10: return ModelRow { 11, all, plain ({ 0, 1, 3, 5 }) };
        default: return std::nullopt;
    }
}

// Param4 on; Param1 to Param3 are the same for every model.
std::optional<ModelRow> delayRow (int code)
{
    // Codes equal model numbers here. A target may lie beyond the parameters written: code 0
    // writes Param1 to Param5, which are indexes 0 to 4, while sub-index 0 points at index 6.
    // writeTarget checks such an index against the catalogue's count.
    switch (code)
    {
        case 0:
        case 3:
        case 4: return ModelRow { code, { b (32), b (33) }, plain ({ 6, 0, 1, 2, 3, 4 }) };
        case 1: return ModelRow { 1, { b (32), b (33) }, plain ({ 6, 1, 2, 4 }) };
        case 2: return ModelRow { 2, { b (33) }, plain ({ 5, 0, 1, 2, 3 }) };
        case 5:
        case 6: return ModelRow { code, { b (31), b (33) }, plain ({ 6, 1, 2, 3, 4 }) };
        case 7:
        case 8: return ModelRow { code, { b (31), b (32), b (33) }, plain ({ 7, 1, 2, 3, 5 }) };
        case 9: return ModelRow { 9, { b (33), constant (0) }, plain ({ 6, 1, 2, 3 }) };
        case 10: return ModelRow { 10, { b (33) }, plain ({ 5, 1, 2 }) };
        default: return std::nullopt;
    }
}

// Indexed by byte 55 of the record. The 13 entries match the test for at most 12 in convert;
// targets 1, 3 and 7 are skipped, so 3 gives 5.
const int footSwitchTargets[] = { 0, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15 };

// High byte first: 0x01 followed by 0xF4 gives 500.
int be16 (const CPKHardwareProgramImporter::Record& r, int at) { return (r[static_cast<size_t> (at)] << 8) | r[static_cast<size_t> (at + 1)]; }

// Converts one record. `bad` is not reset between calls, so each record needs its own Converter,
// and the catalogue and the record are held by reference and must outlive it.
class Converter
{
public:
    Converter (const CPKHardwareProgramImporter::EffectCatalog& e, const CPKHardwareProgramImporter::Record& rec) : engine (e), r (rec) {}

    int byte (int at) const { return r[static_cast<size_t> (at)]; }
    bool bit (int at, int n) const { return ((byte (at) >> n) & 1) != 0; }

    juce::String modelName (int module, int model) const
    {
        return engine.getModelName (module, model);
    }

    // Asked before a model number taken from the record is used in further catalogue queries.
    bool modelExists (int module, int model) const { return model >= 0 && model < engine.getModelCount (module); }

    // The lowered values are signed and kept inside the parameter's range.
    int clampToParameter (int module, int model, int index, int value) const
    {
        // The bounds are rounded inwards, so an integer result cannot leave a fractional range:
        // 0.5 to 9.5 becomes 1 to 9. std::clamp is undefined when the lower bound exceeds the
        // upper, hence the test before it.
        const auto lo = static_cast<int> (std::ceil (engine.getParameterMin (module, model, index)));
        const auto hi = static_cast<int> (std::floor (engine.getParameterMax (module, model, index)));
        return lo <= hi ? std::clamp (value, lo, hi) : value;
    }

    void writeModel (juce::XmlElement& e, int module, int model) const
    {
        e.setAttribute ("Model", model);
        e.setAttribute ("ModelName", modelName (module, model));
    }

    void writeVersionAndCount (juce::XmlElement& e, int module, int model) const
    {
        e.setAttribute ("FxVersion", (engine.getEffectVersion (module, model)));
        e.setAttribute ("NumParams", engine.getNumParameterControls (module, model));
    }

    // `first` is the number of the first attribute: 1 for the pedal and the modulation, 4 for the
    // delay, whose first three are written separately.
    void writeParams (juce::XmlElement& e, int module, const ModelRow& row, int first) const
    {
        int k = first;
        for (const auto& s : row.params)
        {
            int v = s.byte < 0 ? s.value : byte (s.byte) - s.value;
            // Just the lowered values are clamped; bytes without an offset and constants are
            // written as they are. Attribute names count from 1 and the catalogue's parameters
            // from 0, hence k - 1.
            if (s.byte >= 0 && s.value != 0)
                v = clampToParameter (module, row.model, k - 1, v);
            e.setAttribute ("Param" + juce::String (k++), v);
        }
    }

    // The expression pedal on this module: the target module always, the parameter and the range
    // when the model has the sub-index; a parameter the model does not have makes the record bad.
    void writeTarget (int code, int module, int model, const Targets& targets)
    {
        // `code` is the record's own module number, not the catalogue's: 1 to 5 stand for modules
        // 1, 6, 7, 8 and 3. Calling this for each of those modules therefore writes at most one
        // target.
        if (assignmentModule != code)
            return;
        exp->setAttribute ("TargetModule", module);
        const auto t = targets.find (assignmentSub);
        if (t == targets.end())
            return;
        const int param = t->second.first;
        if (param >= engine.getNumParameterControls (module, model))
        {
            // The caller goes on building; convert looks at this flag once, before it assembles
            // the item.
            bad = true;
            return;
        }
        exp->setAttribute ("TargetParam", param);
        exp->setAttribute ("Min", clampToParameter (module, model, param, minimum - t->second.second));
        // The range is lowered by the same offset as the parameter, then clamped to what the model
        // accepts.
        exp->setAttribute ("Max", clampToParameter (module, model, param, maximum - t->second.second));
    }

    std::unique_ptr<juce::XmlElement> convert (const juce::Uuid& id)
    {
        auto item = std::make_unique<juce::XmlElement> ("Item");
        item->setAttribute ("ID", id.toString());
        item->setAttribute ("Type", "Effect");
        item->setAttribute ("PlektraVersion", applicationVersionText);
        juce::String name;
        // The name takes up to 8 bytes and ends early at a zero byte.
        for (int i = 0; i < 8 && byte (i) != 0; ++i)
            name += juce::String::charToString (static_cast<juce::juce_wchar> (byte (i)));
        item->setAttribute ("Name", name);

        // The chain from front to back, as module numbers. Byte 11 picks the arrangement of the
        // last three: 3 gives 7, 8, 6. A value above 5 leaves them at -1, and the routing then
        // omits them.
        std::array<int, 9> order { 0, 1, 2, 3, 4, 5, -1, -1, -1 };
        static const int afterNoise[6][3] = { { 6, 7, 8 }, { 6, 8, 7 }, { 7, 6, 8 }, { 7, 8, 6 }, { 8, 6, 7 }, { 8, 7, 6 } };
        if (byte (11) <= 5)
            for (int i = 0; i < 3; ++i)
                order[static_cast<size_t> (6 + i)] = afterNoise[byte (11)][i];

        auto tuner = std::make_unique<juce::XmlElement> ("Tuner");
        tuner->setAttribute ("ID", 0);
        tuner->setAttribute ("FxVersion", (engine.getEffectVersion (0, 0)));
        tuner->setAttribute ("IsConnected", 1);
        tuner->setAttribute ("IsBypassed", 0);
        tuner->setAttribute ("NumParams", engine.getNumProgramParameters (0, 0));
        writeModel (*tuner, 0, 0);
        tuner->setAttribute ("Param1", 440);

        const int b50 = byte (50);
        // Bits 3 to 5 hold the module code and bits 0 to 2 the sub-index: 10 is module code 1,
        // sub-index 2.
        assignmentModule = (b50 >> 3) & 7;
        assignmentSub = b50 & 7;
        maximum = be16 (r, 53);
        minimum = be16 (r, 51);
        // Has to exist before the first writeTarget call, which writes into it.
        exp = std::make_unique<juce::XmlElement> ("ExpPedal");
        // Byte value 0 means no assignment. Its module code is 0, which no writeTarget call uses,
        // so the -1 entries stay as written.
        if (b50 == 0)
        {
            exp->setAttribute ("TargetModule", -1);
            exp->setAttribute ("TargetParam", -1);
            exp->setAttribute ("Min", minimum);
            exp->setAttribute ("Max", maximum);
        }

        // Pedal FX 1.
        auto pedal1 = std::make_unique<juce::XmlElement> ("Pedal1");
        pedal1->setAttribute ("ID", 1);
        pedal1->setAttribute ("IsConnected", bit (10, 0) ? 1 : 0);
        pedal1->setAttribute ("IsBypassed", 0);
        const auto pedal = pedalRow (byte (12));
        // Returning here discards the elements built so far, as they are still held by unique_ptr.
        if (! pedal || ! modelExists (1, pedal->model))
            return nullptr;
        writeModel (*pedal1, 1, pedal->model);
        writeParams (*pedal1, 1, *pedal, 1);
        writeVersionAndCount (*pedal1, 1, pedal->model);
        writeTarget (1, 1, pedal->model, pedal->targets);
        // Moves module 1 from the front to just behind the cabinet, module 4. The new array is
        // complete before it is assigned, so the last three places keep the arrangement chosen
        // through byte 11.
        if ((byte (12) == 2 || byte (12) == 4) && byte (18) == 1)
            order = { 0, 2, 3, 4, 1, 5, order[6], order[7], order[8] };

        auto pedal2 = std::make_unique<juce::XmlElement> ("Pedal2");
        pedal2->setAttribute ("ID", 2);
        // For byte value 1 the element stays almost empty here and is filled further down, once
        // the chain has its order.
        if (b50 != 1)
        {
            pedal2->setAttribute ("FxVersion", (engine.getEffectVersion (2, 0)));
            pedal2->setAttribute ("IsConnected", 0);
            pedal2->setAttribute ("IsBypassed", 0);
            pedal2->setAttribute ("NumParams", engine.getNumParameterControls (2, 0));
            writeModel (*pedal2, 2, 0);
            pedal2->setAttribute ("Param1", byte (13));
            pedal2->setAttribute ("Param2", byte (14));
        }

        // Modulation.
        auto modulation = std::make_unique<juce::XmlElement> ("Modulation");
        modulation->setAttribute ("ID", 6);
        modulation->setAttribute ("IsConnected", bit (10, 1) ? 1 : 0);
        modulation->setAttribute ("IsBypassed", 0);
        const auto mod = modulationRow (byte (19));
        // The row table and the catalogue both have to know the model; a row alone does not prove
        // that the catalogue has it.
        if (! mod || ! modelExists (6, mod->model))
            return nullptr;
        writeModel (*modulation, 6, mod->model);
        writeParams (*modulation, 6, *mod, 1);
        writeVersionAndCount (*modulation, 6, mod->model);
        writeTarget (2, 6, mod->model, mod->targets);

        // Delay.
        auto delay = std::make_unique<juce::XmlElement> ("Delay");
        delay->setAttribute ("ID", 7);
        delay->setAttribute ("IsConnected", bit (10, 2) ? 1 : 0);
        delay->setAttribute ("IsBypassed", 0);
        delay->setAttribute ("Param1", be16 (r, 27));
        delay->setAttribute ("Param2", byte (29));
        delay->setAttribute ("Param3", byte (30));
        const auto del = delayRow (byte (26));
        if (! del || ! modelExists (7, del->model))
            return nullptr;
        writeModel (*delay, 7, del->model);
        writeParams (*delay, 7, *del, 4);
        writeVersionAndCount (*delay, 7, del->model);
        writeTarget (3, 7, del->model, del->targets);

        // Reverb: every model shares the unit's parameter layout.
        auto reverb = std::make_unique<juce::XmlElement> ("Reverb");
        reverb->setAttribute ("ID", 8);
        reverb->setAttribute ("IsConnected", bit (10, 3) ? 1 : 0);
        reverb->setAttribute ("IsBypassed", 0);
        // Code 0 stays 0 and the rest go up by one, so 1 becomes model 2 and model 1 is never
        // chosen.
        const int reverbModel = byte (34) == 0 ? 0 : byte (34) + 1;
        if (! modelExists (8, reverbModel))
            return nullptr;
        writeModel (*reverb, 8, reverbModel);
        for (int k = 0; k < 4; ++k)
            reverb->setAttribute ("Param" + juce::String (k + 1), byte (35 + k));
        // Byte 39 is skipped, which is why this parameter stands outside the loop over bytes 35 to
        // 38.
        reverb->setAttribute ("Param5", byte (40));
        writeVersionAndCount (*reverb, 8, reverbModel);
        // Sub-index 0 addresses parameter 5, 1 to 3 address 0 to 2, and 4 addresses 4. Parameter 3
        // cannot be reached by the pedal.
        writeTarget (4, 8, reverbModel, { { 0, { 5, 0 } }, { 1, { 0, 0 } }, { 2, { 1, 0 } }, { 3, { 2, 0 } }, { 4, { 4, 0 } } });

        auto noise = std::make_unique<juce::XmlElement> ("NoiseReduction");
        noise->setAttribute ("ID", 5);
        noise->setAttribute ("FxVersion", (engine.getEffectVersion (5, 0)));
        noise->setAttribute ("IsConnected", 1);
        noise->setAttribute ("IsBypassed", 0);
        noise->setAttribute ("NumParams", engine.getNumParameterControls (5, 0));
        writeModel (*noise, 5, 0);
        noise->setAttribute ("Param1", byte (9));
        auto level = std::make_unique<juce::XmlElement> ("ProgramLevel");
        level->setAttribute ("Param", byte (8));

        auto amp = std::make_unique<juce::XmlElement> ("Amp");
        amp->setAttribute ("ID", 3);
        amp->setAttribute ("IsConnected", 1);
        // The amp and the cabinet stay connected, and a cleared bit bypasses them; for the effects
        // a cleared bit sets IsConnected to 0 instead.
        amp->setAttribute ("IsBypassed", bit (10, 4) ? 0 : 1);
        if (! modelExists (3, byte (41)))
            return nullptr;
        writeModel (*amp, 3, byte (41));
        // Bytes 42 to 48 become Param1 to Param7.
        for (int k = 0; k < 7; ++k)
            amp->setAttribute ("Param" + juce::String (k + 1), byte (42 + k));
        writeVersionAndCount (*amp, 3, byte (41));
        writeTarget (5, 3, byte (41), plain ({ 0, 1 }));

        auto cabinet = std::make_unique<juce::XmlElement> ("Cabinet");
        cabinet->setAttribute ("ID", 4);
        cabinet->setAttribute ("IsConnected", 1);
        cabinet->setAttribute ("IsBypassed", bit (10, 5) ? 0 : 1);
        // Model 8 is left out: code 7 stays 7 and code 8 becomes 9.
        const int cabinetModel = byte (49) < 8 ? byte (49) : byte (49) + 1;
        if (! modelExists (4, cabinetModel))
            return nullptr;
        writeModel (*cabinet, 4, cabinetModel);
        writeVersionAndCount (*cabinet, 4, cabinetModel);

        // Value 1 has module code 0, so no writeTarget call has handled it. The pedal drives
        // Pedal2 directly, with the range as stored. This step must follow the change of order
        // made for Pedal1, because it searches the final positions.
        if (b50 == 1)
        {
            pedal2->setAttribute ("FxVersion", (engine.getEffectVersion (2, 2)));
            pedal2->setAttribute ("IsConnected", 1);
            pedal2->setAttribute ("IsBypassed", 0);
            pedal2->setAttribute ("NumParams", engine.getNumParameterControls (2, 2));
            writeModel (*pedal2, 2, 2);
            pedal2->setAttribute ("Param1", 100);
            exp->setAttribute ("TargetModule", 2);
            exp->setAttribute ("TargetParam", 0);
            exp->setAttribute ("Min", minimum);
            exp->setAttribute ("Max", maximum);
            // Pedal FX 2 goes directly behind the noise reduction; what stood between moves forward.
            int last2 = -1, at5 = -1;
            for (int s = 0; s < 9; ++s)
            {
                if (order[static_cast<size_t> (s)] == 2)
                    last2 = s;
                if (order[static_cast<size_t> (s)] == 5 && at5 < 0)
                    at5 = s;
            }
            // From 0, 1, 2, 3, 4, 5 the chain becomes 0, 1, 3, 4, 5, 2. Nothing moves if module 2
            // already stands behind module 5.
            if (last2 >= 0 && at5 > last2)
            {
                for (int s = last2; s < at5; ++s)
                    order[static_cast<size_t> (s)] = order[static_cast<size_t> (s + 1)];
                order[static_cast<size_t> (at5)] = 2;
            }
        }

        auto control1 = std::make_unique<juce::XmlElement> ("ControlPedal1");
        // A value above 12 has no entry in the table, so the Target attribute is left off.
        if (byte (55) <= 12)
            control1->setAttribute ("Target", footSwitchTargets[byte (55)]);
        control1->setAttribute ("Factor", byte (56));
        auto control2 = std::make_unique<juce::XmlElement> ("ControlPedal2");
        control2->setAttribute ("Target", 0);
        control2->setAttribute ("Factor", 6);

        // The last point at which the conversion can fail; below it the elements give up their
        // owners.
        if (bad)
            return nullptr;

        auto routing = std::make_unique<juce::XmlElement> ("Routing");
        routing->setAttribute ("Module", 0);
        routing->setAttribute ("ModuleName", engine.getModuleName (0));
        // The attributes run from Order1 to Order9, and unset places get none.
        for (int s = 0; s < 9; ++s)
            if (order[static_cast<size_t> (s)] >= 0)
                routing->setAttribute ("Order" + juce::String (s + 1), order[static_cast<size_t> (s)]);

        // addChildElement takes ownership of a raw pointer, hence the release calls. The list
        // fixes the order of the children, with the routing first although it was built last.
        for (auto* child : { routing.release(), tuner.release(), pedal1.release(), pedal2.release(), amp.release(), cabinet.release(),
                             noise.release(), modulation.release(), delay.release(), reverb.release(), level.release(), exp.release(),
                             control1.release(), control2.release() })
            item->addChildElement (child);
        return item;
    }

private:
    const CPKHardwareProgramImporter::EffectCatalog& engine;
    const CPKHardwareProgramImporter::Record& r;
    std::unique_ptr<juce::XmlElement> exp;
    int assignmentModule = 0, assignmentSub = 0, minimum = 0, maximum = 0;
    bool bad = false;
};
} // namespace

// A fresh Converter per call keeps one record's failure from affecting the next. The result is
// null when the record cannot be mapped.
std::unique_ptr<juce::XmlElement> CPKHardwareProgramImporter::convertRecord (const Record& record, const EffectCatalog& catalog, const juce::Uuid& id)
{
    Converter converter (catalog, record);
    return converter.convert (id);
}

// The exact size of a bank file marks a bank; any other size is read as a single program. On
// failure the list is empty and result.error says why.
std::vector<CPKHardwareProgramImporter::Record> CPKHardwareProgramImporter::readRecords (const juce::File& file, Result& result)
{
    std::vector<Record> records;
    juce::FileInputStream in (file);
    // The directory test is separate because some systems let a directory be opened for reading.
    if (file.isDirectory() || ! in.openedOk())
    {
        result.error = "The file " + file.getFullPathName() + " cannot be read: " + in.getStatus().getErrorMessage();
        return records;
    }
    const int64_t size = in.getTotalLength();
    const bool bank = size == bankFileBytes;
    // The buffer starts as zeros, so a single-program file that is too short is padded with them,
    // and whatever a longer one has after the first record is ignored.
    std::vector<uint8_t> bytes (static_cast<size_t> (bank ? bankFileBytes : headerBytes + recordBytes), 0);
    const int want = bank ? static_cast<int> (bankFileBytes) : static_cast<int> (std::clamp<int64_t> (size, 0, headerBytes + recordBytes));
    if (in.read (bytes.data(), want) != want)
    {
        result.error = "The file " + file.getFullPathName() + " could not be read to its end.";
        return records;
    }
    // Set after the read has succeeded in full, so the flag and the program count describe
    // complete data.
    result.readable = true;
    result.programs = bank ? bankPrograms : 1;
    for (int p = 0; p < result.programs; ++p)
    {
        Record record;
        // Records follow the header without gaps: record p starts at headerBytes + p *
        // recordBytes. The bank size therefore has to cover the header and bankPrograms records.
        std::copy_n (bytes.begin() + headerBytes + p * recordBytes, recordBytes, record.begin());
        records.push_back (record);
    }
    return records;
}
