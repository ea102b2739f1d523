#include "common/engine/CPKEffectManager.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKSieveData.h"
#include "effects/framework/ParameterRecord.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kNoFloat = -1.0f; // what a request that needs no float argument gets

int countOf (AudioEffectX* unit, int which) noexcept
{
    VstInt32 n = 0;
    if (unit != nullptr)
        unit->vendorSpecific (5, which, &n, kNoFloat);
    return n;
}

// Room for the largest answer any unit gives to a field request (the 32-byte name). Units do not
// all write the size the field is documented with: the mixers answer the three flag fields with
// their 4-byte default, so a request never hands out a buffer only as large as the value it wants.
constexpr size_t kFieldAnswerBytes = 64;
static_assert (kFieldAnswerBytes >= static_cast<size_t> (kNameBytes) && kFieldAnswerBytes >= static_cast<size_t> (kUnitBytes));

template <typename T>
T fieldOf (AudioEffectX* unit, int paramIndex, int field, T def) noexcept
{
    static_assert (sizeof (T) <= kFieldAnswerBytes);
    alignas (8) unsigned char answer[kFieldAnswerBytes] = {};
    std::memcpy (answer, &def, sizeof (T));
    if (unit != nullptr)
        unit->vendorSpecific (2, paramIndex, answer, static_cast<float> (field));
    T value;
    std::memcpy (&value, answer, sizeof (T));
    return value;
}

// A model above the module's last addresses the last one, as getEffect does.
int boundedModel (int module, int model) noexcept
{
    const int count = CPKEffectTables::numModels (module);
    return count > 0 && model >= count ? count - 1 : model;
}

juce::String textOf (const char* buffer, size_t size)
{
    size_t n = 0;
    while (n < size && buffer[n] != 0)
        ++n;
    return juce::String::fromUTF8 (buffer, static_cast<int> (n));
}
} // namespace

int CPKEffectManager::getNumParameters (int kind, int module, int model) const
{
    return countOf (getEffect (kind, module, model), 1);
}

int CPKEffectManager::getNumProgramParameters (int kind, int module, int model) const
{
    if (auto* unit = getEffect (kind, module, model))
        return countOf (unit, 0);
    // Without the unit (a family missing from this build) the tables still know the count.
    const int m = kind == 0 ? resolveModule (module) : module;
    return CPKEffectTables::numProgramParameters (kind, m, boundedModel (m, model));
}

int32_t CPKEffectManager::getEffectVersion (int kind, int module, int model) const
{
    if (auto* unit = getEffect (kind, module, model))
        if (const int32_t version = unit->getVendorVersion(); version != 0)
            return version;
    // A unit that does not report its version, or one missing from this build: the documented one.
    const int m = kind == 0 ? resolveModule (module) : module;
    return CPKEffectTables::effectVersion (kind, m, boundedModel (m, model));
}

float CPKEffectManager::getParameterValue (int kind, int paramIndex, int module) const
{
    float value = 0.0f;
    if (auto* unit = getEffect (kind, module, -1))
        unit->vendorSpecific (1, paramIndex, &value, kNoFloat);
    return value;
}

void CPKEffectManager::getParameterValueText (juce::String& out, int kind, int paramIndex, int module) const
{
    char buffer[32] = {};
    auto* unit = getEffect (kind, module, -1);
    if (unit != nullptr)
        unit->vendorSpecific (3, paramIndex, buffer, kNoFloat);
    // A unit without the value-text request (the count-in) still shows its plug-in display text.
    if (unit != nullptr && buffer[0] == 0 && paramIndex >= 0 && paramIndex < countOf (unit, 1))
    {
        char display[64] = {};
        unit->getParameterDisplay (paramIndex, display);
        std::memcpy (buffer, display, sizeof (buffer) - 1);
    }
    out = textOf (buffer, sizeof (buffer));
}

void CPKEffectManager::getParameterValueTextFor (juce::String& out, int kind, int paramIndex, double value,
                                                 int module) const
{
    char buffer[32] = {};
    if (auto* unit = getEffect (kind, module, -1); unit != nullptr && std::isfinite (value))
        unit->vendorSpecific (12, paramIndex, buffer, static_cast<float> (value));
    out = textOf (buffer, sizeof (buffer));
}

void CPKEffectManager::getParameterName (juce::String& out, int kind, int paramIndex, int module) const
{
    char buffer[kFieldAnswerBytes] = {};
    auto* unit = getEffect (kind, module, -1);
    if (unit != nullptr && paramIndex >= 0 && paramIndex < countOf (unit, 1))
        unit->vendorSpecific (2, paramIndex, buffer, 1.0f);
    out = textOf (buffer, 32);
}

void CPKEffectManager::getParameterUnit (juce::String& out, int kind, int paramIndex, int module) const
{
    char buffer[kFieldAnswerBytes] = {};
    auto* unit = getEffect (kind, module, -1);
    if (unit != nullptr && paramIndex >= 0 && paramIndex < countOf (unit, 1))
        unit->vendorSpecific (2, paramIndex, buffer, 2.0f);
    out = textOf (buffer, 8);
}

namespace
{
template <typename T>
T checkedField (AudioEffectX* current, AudioEffectX* source, int paramIndex, int field, T def) noexcept
{
    if (current == nullptr || paramIndex < 0 || paramIndex >= countOf (current, 1))
        return def;
    return fieldOf<T> (source, paramIndex, field, def);
}

// A flag is one byte. The mixers answer every field past 7 with their 4-byte default instead, whose
// first byte says nothing; the bytes after the first start as a pattern, and an answer that changed
// them is no flag.
bool flagField (AudioEffectX* unit, int paramIndex, int field) noexcept
{
    constexpr unsigned char unwritten = 0xA5;
    if (unit == nullptr || paramIndex < 0 || paramIndex >= countOf (unit, 1))
        return false;
    alignas (8) unsigned char answer[kFieldAnswerBytes];
    std::memset (answer, unwritten, sizeof (answer));
    answer[0] = 0;
    unit->vendorSpecific (2, paramIndex, answer, static_cast<float> (field));
    for (size_t i = 1; i < sizeof (float); ++i)
        if (answer[i] != unwritten)
            return false;
    return answer[0] != 0;
}
} // namespace

int CPKEffectManager::getParameterStepCount (int kind, int paramIndex, int module) const
{
    auto* unit = getEffect (kind, module, -1);
    return checkedField<VstInt32> (unit, unit, paramIndex, 3, 0);
}

float CPKEffectManager::getParameterStepSize (int kind, int paramIndex, int module) const
{
    auto* unit = getEffect (kind, module, -1);
    return checkedField<float> (unit, unit, paramIndex, 4, 0.0f);
}

// Of a named model, its own parameters count: the running unit may still be the model before it.
float CPKEffectManager::getParameterMin (int kind, int paramIndex, int module, int model) const
{
    auto* source = getEffect (kind, module, model);
    return checkedField<float> (model == -1 ? getEffect (kind, module, -1) : source, source, paramIndex, 5, 0.0f);
}

float CPKEffectManager::getParameterMax (int kind, int paramIndex, int module, int model) const
{
    auto* source = getEffect (kind, module, model);
    return checkedField<float> (model == -1 ? getEffect (kind, module, -1) : source, source, paramIndex, 6, 10.0f);
}

float CPKEffectManager::getParameterDefault (int kind, int paramIndex, int module) const
{
    auto* unit = getEffect (kind, module, -1);
    return checkedField<float> (unit, unit, paramIndex, 7, 0.0f);
}

bool CPKEffectManager::isParameterPedalAssignable (int kind, int paramIndex, int module) const
{
    return flagField (getEffect (kind, module, -1), paramIndex, 8);
}

bool CPKEffectManager::isParameterFootSwitchFunction (int kind, int paramIndex, int module) const
{
    return flagField (getEffect (kind, module, -1), paramIndex, 9);
}

bool CPKEffectManager::isParameterTapTarget (int kind, int paramIndex, int module) const
{
    return flagField (getEffect (kind, module, -1), paramIndex, 10);
}

float CPKEffectManager::getMeterValue (int kind, int index, int module) const
{
    float value = 0.0f;
    if (auto* unit = getEffect (kind, module, -1))
        unit->vendorSpecific (4, index, &value, kNoFloat);
    return value;
}

int CPKEffectManager::getAuxValue (int kind, int index, int module) const
{
    VstInt32 value = 0;
    if (auto* unit = getEffect (kind, module, -1))
        unit->vendorSpecific (6, index, &value, kNoFloat);
    return value;
}

void CPKEffectManager::sendAuxValue (int kind, int index, int value, int module)
{
    VstInt32 v = value;
    if (auto* unit = getEffect (kind, module, -1))
        unit->vendorSpecific (7, index, &v, kNoFloat);
}

void CPKEffectManager::resetModelUnit (int module, int model)
{
    const int m = resolveModule (module);
    const int k = model == -1 ? getCurrentModel (m) : model;
    if (auto* unit = getEffect (0, m, k))
        resetUnitSafely (m, unit);
}

void CPKEffectManager::setParameterValue (int kind, int paramIndex, double value, int module, bool checkEdited)
{
    // A NaN would pass every range check of a unit and poison its filters; refuse it here.
    if (! std::isfinite (value))
        return;
    auto* unit = getEffect (kind, module, -1);
    if (unit != nullptr)
    {
        // Safe while the unit runs: the effect framework designs the change off the audio thread and
        // the block routine takes it whole at the start of its next block.
        float f = static_cast<float> (value);
        unit->vendorSpecific (0, paramIndex, &f, f);
    }

    if (kind == 0)
    {
        const int m = resolveModule (module);
        recordParameterValue (kind, paramIndex, value, m);
        if (ready.load() && m == 3 && paramIndex == 1)
            notifyListeners ([this] (CPKEffectListener& l) { l.ampParameter1Changed (this); });

        auto* prefs = CPKPreferences::instance();
        const int footSwitchMode = prefs != nullptr ? prefs->getIntValue ("Pedal", "Settings", "FootSW", 1) : 1;
        // The targets are copied under the lock: an apply on another thread may replace the program.
        std::array<int, 2> targets { -1, -1 };
        bool haveProgram = false;
        {
            CMBXScopedLock guard (engineLock);
            if (currentGuitarProgram != nullptr)
            {
                haveProgram = true;
                for (size_t p = 0; p < 2; ++p)
                    targets[p] = currentGuitarProgram->currentState.controlPedals[p].target;
            }
        }
        if (footSwitchMode == 1 && haveProgram)
        {
            const int model = getCurrentModel (m);
            auto firstPedalWithTarget = [&targets] (int target)
            {
                for (int p = 0; p < 2; ++p)
                    if (targets[static_cast<size_t> (p)] == target)
                        return p;
                return -1;
            };
            if (m == 6 && model == 7 && paramIndex == 4)
            {
                if (const int p = firstPedalWithTarget (14); p >= 0)
                    setControlPedalState (p, static_cast<int> (value));
            }
            else if (m == 6 && model == 3 && paramIndex == 6)
            {
                if (firstPedalWithTarget (13) >= 0 && ready.load())
                    notifyListeners ([this] (CPKEffectListener& l) { l.flangerTriggerChanged (this); });
            }
            else if (m == 7 && model == 9 && paramIndex == 4)
            {
                if (const int p = firstPedalWithTarget (15); p >= 0)
                    setControlPedalState (p, static_cast<int> (value));
            }
        }
        if (checkEdited)
            updateGuitarProgramEdited();
    }
    else if (kind == 11)
    {
        recordParameterValue (kind, paramIndex, value, module);
        if (checkEdited)
            updateGuitarProgramEdited();
    }
    else if (kind == 4)
    {
        recordParameterValue (kind, paramIndex, value, module);
        if (ready.load())
        {
            if (paramIndex == 4)
                notifyListeners ([this, value] (CPKEffectListener& l) { l.sieveParameter4Changed (this, value); });
            else if (paramIndex == 2)
                notifyListeners ([this, value] (CPKEffectListener& l) { l.sieveParameter2Changed (this, value); });
            bool haveSieve = false, before = false, now = false;
            {
                CMBXScopedLock guard (engineLock);
                if (auto* sieve = currentSieveProgram)
                {
                    haveSieve = true;
                    before = sieve->isChanged;
                    now = sieve->hasChanges();
                }
            }
            if (haveSieve)
            {
                if (! before && now)
                    notifyListeners ([this] (CPKEffectListener& l) { l.sieveProgramEdited (this); });
                else if (before && ! now)
                    notifyListeners ([this] (CPKEffectListener& l) { l.sieveProgramUnedited (this); });
            }
        }
    }

    if (ready.load() && unit != nullptr)
    {
        const double normalised = unit->getParameter (paramIndex);
        notifyListeners ([this, kind, paramIndex, module, value, normalised] (CPKEffectListener& l)
                         { l.parameterChanged (this, kind, paramIndex, module, value, normalised); });
    }
}
