/*
 * Turns a program's XML element into the record currentState and back, and tells whether the
 * program has changed. parseProgramFromXml runs once and keeps its result in referenceState as
 * well; edits then go to currentState, and writeProgramToXml carries them into the element. The
 * attributes named in infoAttributes bypass the record: they are read and written in the element
 * itself and compared with referenceInfo. Writing before parsing does nothing, so a record that
 * was never filled cannot replace the stored program.
 */
#include "common/library/CPKFXData.h"

#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/library/CPKXml.h"

#include <cmath>
#include <limits>

namespace
{
// A missing source gives an empty Item element, so referenceInfo and savedInfo can be read without
// a null test.
juce::XmlElement copyOrEmpty (const juce::XmlElement* source)
{
    return source != nullptr ? juce::XmlElement (*source) : juce::XmlElement ("Item");
}

juce::String paramName (int oneBased)
{
    return "Param" + juce::String (oneBased);
}

// Bounds the count before it limits a loop over params, in reading and in writing: -3 becomes 0
// and 12 becomes 10.
int clampNumParams (int n) noexcept
{
    return n < 0 ? 0 : (n > CPKModuleState::maxParams ? CPKModuleState::maxParams : n);
}

// Values from outside that would later index a table are taken only when they are in range;
// otherwise the field keeps what it held.
void readIndexInRange (const juce::XmlElement& e, const char* name, int lo, int hi, int32_t& field)
{
    if (! CPKXml::hasAttribute (e, name))
        return;
    const int v = CPKXml::getInt (e, name);
    if (v >= lo && v <= hi)
        field = v;
}

// Values reach the units as floats: one beyond the float range would arrive as infinity. False when
// the attribute is there but holds no such number (NaN, infinity): the field keeps what it held.
bool readFiniteReal (const juce::XmlElement& e, const juce::String& name, double& field)
{
    // An absent attribute is no error: the field stays and the result is true, so the caller does
    // not mark it as unread.
    if (! CPKXml::hasAttribute (e, name))
        return true;
    const double v = CPKXml::getDouble (e, name);
    if (! std::isfinite (v) || std::abs (v) > static_cast<double> (std::numeric_limits<float>::max()))
        return false;
    field = v;
    return true;
}

// The pedal's end values are written as reals and read as integers, as earlier versions did. "%.9g"
// writes whole numbers up to nine digits as they are; a larger one would come out in exponent form
// ("2.14748365e+09") and read back as its first digit, so it is not taken.
void readWholeReal (const juce::XmlElement& e, const char* name, double& field)
{
    constexpr int limit = 999999999;
    if (! CPKXml::hasAttribute (e, name))
        return;
    const int v = CPKXml::getInt (e, name);
    if (v >= -limit && v <= limit)
        field = v;
}
} // namespace

CPKFXData::CPKFXData (const juce::XmlElement* source)
    : CPKItemData (source), referenceInfo (copyOrEmpty (source)), savedInfo (copyOrEmpty (source))
{
}

// The base class takes the element first, so both copies are made from xml; the parameter has been
// moved from by then.
CPKFXData::CPKFXData (std::unique_ptr<juce::XmlElement> element)
    : CPKItemData (std::move (element)), referenceInfo (copyOrEmpty (xml.get())), savedInfo (copyOrEmpty (xml.get()))
{
}

// Returns true when this call did the parsing and false when it was done before; parsing again
// would overwrite edits in currentState. An item without an element counts as parsed and keeps the
// values the record holds.
bool CPKFXData::parseProgramFromXml()
{
    if (isParsed)
        return false;
    isParsed = true;

    const juce::XmlElement* element = getXml();
    if (element == nullptr)
        return true;

    // The element is read over the record's present values: whatever is absent or refused below
    // leaves its field as it was.
    auto& s = currentState;
    constexpr int lastSlot = CPKProgramState::numModules - 1;

    if (const auto* routing = CPKXml::getChild (*element, "Routing"))
    {
        readIndexInRange (*routing, "Module", 0, lastSlot, s.selectedModule);
        // Order1 fills order[0], Order2 order[1] and so on; a value outside 0..lastSlot leaves its
        // place unchanged.
        for (int p = 1; p <= CPKProgramState::numModules; ++p)
            readIndexInRange (*routing, ("Order" + juce::String (p)).toRawUTF8(), 0, lastSlot, s.order[static_cast<size_t> (p - 1)]);
    }

    for (int m = 0; m < CPKProgramState::numModules; ++m)
    {
        const auto* module = CPKXml::getChild (*element, moduleTags[m]);
        if (module == nullptr)
            continue;
        auto& ms = s.modules[static_cast<size_t> (m)];
        // The number of models depends on the slot, so the upper limit is looked up for each one.
        readIndexInRange (*module, "Model", 0, CPKEffectTables::numModels (m) - 1, ms.model);
        if (CPKXml::hasAttribute (*module, "IsBypassed"))
            ms.isBypassed = CPKXml::getBool (*module, "IsBypassed");
        if (CPKXml::hasAttribute (*module, "IsConnected"))
            ms.isConnected = CPKXml::getBool (*module, "IsConnected");
        if (m == 0)
            continue; // the Tuner's parameters are not part of a program

        // The record has ten parameter places: a larger count from a file is cut to them.
        ms.numParams = clampNumParams (CPKXml::getInt (*module, "NumParams"));
        // One bit marks each refused parameter: if Param3 holds NaN, params[2] keeps its value and
        // bit 2 (value 4) is set. Ten parameters fit into the 16 bits.
        ms.unreadParams = 0;
        for (int j = 1; j <= ms.numParams; ++j)
            if (! readFiniteReal (*module, paramName (j), ms.params[static_cast<size_t> (j - 1)]))
                ms.unreadParams = static_cast<uint16_t> (ms.unreadParams | (1u << (j - 1)));
    }

    if (const auto* level = CPKXml::getChild (*element, "ProgramLevel"))
        s.programLevelUnread = ! readFiniteReal (*level, "Param", s.programLevel);

    if (const auto* exp = CPKXml::getChild (*element, "ExpPedal"))
    {
        if (CPKXml::hasAttribute (*exp, "TargetModule") && CPKXml::hasAttribute (*exp, "TargetParam"))
        {
            const int module = CPKXml::getInt (*exp, "TargetModule");
            const int param = CPKXml::getInt (*exp, "TargetParam");
            // The target is taken only as a pair, either both -1 for none or both in range. A
            // mixed pair such as (-1, 3) is refused, and the previous target stays whole.
            const bool none = (module == -1 && param == -1);
            const bool valid = module >= 0 && module <= lastSlot && param >= 0 && param < CPKModuleState::maxParams;
            if (none || valid)
            {
                s.expPedal.targetModule = module;
                s.expPedal.targetParam = param;
            }
        }
        // Stored as reals but read as integers, as earlier versions did (12.5 comes back as 12).
        readWholeReal (*exp, "Min", s.expPedal.min);
        readWholeReal (*exp, "Max", s.expPedal.max);
    }

    for (int pedal = 0; pedal < 2; ++pedal)
    {
        const auto* cp = CPKXml::getChild (*element, pedal == 0 ? "ControlPedal1" : "ControlPedal2");
        if (cp == nullptr)
            continue;
        if (CPKXml::hasAttribute (*cp, "Target"))
        {
            // Target and Factor are checked separately, so a refused target does not keep a valid
            // factor from being read.
            const int target = CPKXml::getInt (*cp, "Target");
            if (target >= 0 && target <= 15)
                s.setControlPedalTarget (pedal, target);
        }
        readIndexInRange (*cp, "Factor", 0, 11, s.controlPedals[static_cast<size_t> (pedal)].factor);
    }

    // Taken after all reading, so a value refused above does not make a freshly parsed program
    // look changed.
    referenceState = currentState;
    return true;
}

void CPKFXData::writeProgramToXml()
{
    juce::XmlElement* element = getXml();
    if (! isParsed || element == nullptr)
        return;

    const auto& s = currentState;

    // A child element that is missing is skipped, here and for the modules and pedals below; only
    // ProgramLevel is created when absent.
    if (auto* routing = CPKXml::getChild (*element, "Routing"))
    {
        CPKXml::setInt (*routing, "Module", s.selectedModule);
        for (int p = 1; p <= CPKProgramState::numModules; ++p)
            CPKXml::setInt (*routing, "Order" + juce::String (p), s.order[static_cast<size_t> (p - 1)]);
    }

    for (int m = 0; m < CPKProgramState::numModules; ++m)
    {
        auto* module = CPKXml::getChild (*element, moduleTags[m]);
        if (module == nullptr)
            continue;
        const auto& ms = s.modules[static_cast<size_t> (m)];
        CPKXml::setInt (*module, "Model", ms.model);
        CPKXml::setBool (*module, "IsBypassed", ms.isBypassed);
        CPKXml::setBool (*module, "IsConnected", ms.isConnected);
        if (m == 0)
            continue;
        // Only the first n parameters are written; attributes with higher numbers stay in the
        // element as they are.
        const int n = clampNumParams (ms.numParams);
        CPKXml::setInt (*module, "NumParams", n);
        for (int j = 1; j <= n; ++j)
            CPKXml::setDouble (*module, paramName (j), ms.params[static_cast<size_t> (j - 1)]);
    }

    auto* level = CPKXml::getChild (*element, "ProgramLevel");
    if (level == nullptr)
        level = element->createNewChildElement ("ProgramLevel");
    CPKXml::setDouble (*level, "Param", s.programLevel);

    if (auto* exp = CPKXml::getChild (*element, "ExpPedal"))
    {
        CPKXml::setInt (*exp, "TargetModule", s.expPedal.targetModule);
        CPKXml::setInt (*exp, "TargetParam", s.expPedal.targetParam);
        CPKXml::setDouble (*exp, "Min", s.expPedal.min);
        CPKXml::setDouble (*exp, "Max", s.expPedal.max);
    }

    for (int pedal = 0; pedal < 2; ++pedal)
    {
        auto* cp = CPKXml::getChild (*element, pedal == 0 ? "ControlPedal1" : "ControlPedal2");
        if (cp == nullptr)
            continue;
        CPKXml::setInt (*cp, "Target", s.controlPedals[static_cast<size_t> (pedal)].target);
        CPKXml::setInt (*cp, "Factor", s.controlPedals[static_cast<size_t> (pedal)].factor);
    }
}

// An item that has not been parsed counts as unchanged. Otherwise the comparison is with the state
// at parse time, not with savedState.
bool CPKFXData::hasSameStateAsSaved() const
{
    return ! isParsed || currentState == referenceState;
}

// Compares the listed attributes only, so other differences in the element do not count. Without
// an element each is compared as an empty string.
bool CPKFXData::hasSameInfoAsSaved() const
{
    const juce::XmlElement* element = getXml();
    for (const char* name : infoAttributes)
    {
        const auto mine = element != nullptr ? CPKXml::getString (*element, name) : juce::String();
        if (mine != CPKXml::getString (referenceInfo, name))
            return false;
    }
    return true;
}

// Meant for a parsed item: isParsed is not set here, so before a parse writeProgramToXml would
// still do nothing, and a later parse would read the element over the given state.
void CPKFXData::setProgramState (CPKProgramState state, juce::XmlElement info)
{
    currentState = state;
    copyInfoFrom (&info);
}

// Copies the whole list of attributes, not just those that differ. With a null source or no
// element nothing changes.
void CPKFXData::copyInfoFrom (const juce::XmlElement* info)
{
    juce::XmlElement* element = getXml();
    if (info == nullptr || element == nullptr)
        return;
    for (const char* name : infoAttributes)
        CPKXml::setString (*element, name, CPKXml::getString (*info, name));
}

// Replaces savedState and savedInfo only; the element, currentState and the two reference copies
// are untouched.
void CPKFXData::setSavedProgramState (CPKProgramState state, juce::XmlElement info)
{
    savedState = state;
    savedInfo = info;
}

// Goes straight into the element, so it needs no parse and no later write.
void CPKFXData::setProgramKind (int kind)
{
    juce::XmlElement* element = getXml();
    if (element == nullptr)
        return;
    CPKXml::setString (*element, "Type", kind == 0 ? "Effect" : (kind == 1 ? "EffectEx" : ""));
}

bool CPKFXData::discardParsedProgram()
{
    if (! isParsed)
        return false;
    isParsed = false;
    // Parsing keeps the old value of any field it cannot read, so the record must go back to its
    // initial state or values of the discarded program would show up in the next one. Edits not
    // yet written are lost.
    currentState = CPKProgramState();
    return true;
}

// Counts as an edit: referenceState stays, so hasSameStateAsSaved returns false afterwards unless
// the parsed program equalled the defaults. An unparsed item is left alone.
void CPKFXData::resetProgramState()
{
    if (isParsed)
        currentState.setDefaults();
}
