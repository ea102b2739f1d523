/*
 * Turns a ProgramRecipe into the XML element of a stored guitar program, so that tests can build
 * programs in code. toXml walks the nine modules, asks paramRowsOf how many values the chosen
 * model has and param for each value, then adds the level and the pedal settings. The row count
 * bounds the loop, so entries of a recipe's list past that count are never written.
 */
#include "ProgramTestSupport.h"

#include "common/library/CPKXml.h"

namespace programtest
{
// For modules 1, 2, 6 and 7 the model indexes a table unchecked, so it must stay within 0 to 17
// for the pedals, 0 to 11 for modulation and 0 to 10 for delay.
int paramRowsOf (int module, int model)
{
    static const std::vector<int> pedal { 2, 4, 1, 4, 4, 3, 5, 3, 4, 3, 3, 3, 3, 3, 3, 5, 3, 3 };
    static const std::vector<int> modulation { 4, 4, 4, 7, 6, 5, 4, 5, 5, 6, 6, 6 };
    static const std::vector<int> delay { 5, 5, 4, 5, 5, 5, 5, 6, 6, 5, 4 };
    switch (module)
    {
        case 1:
        case 2: return pedal[static_cast<size_t> (model)];
        case 3: return 7;
        case 4: return 0;
        case 5: return 1;
        case 6: return modulation[static_cast<size_t> (model)];
        case 7: return delay[static_cast<size_t> (model)];
        case 8: return model == 1 ? 6 : (model >= 12 ? 6 : 5);
        default: return 0;
    }
}

double ProgramRecipe::param (int module, int k) const
{
    const auto& list = params[static_cast<size_t> (module)];
    if (k < static_cast<int> (list.size()))
        return list[static_cast<size_t> (k)];
    // Rows past the end of the given list get a made-up value that differs for each row of a
    // module: with params[2] = { 25.0 }, row 0 is 25 and row 1 is 10 * 2 + 2 = 22.
    return 10.0 * (k + 1) + module;
}

juce::String ProgramRecipe::toXml() const
{
    static const char* tags[9] = { "Tuner", "Pedal1", "Pedal2", "Amp", "Cabinet", "NoiseReduction", "Modulation", "Delay", "Reverb" };
    juce::XmlElement item ("Item");
    item.setAttribute ("Type", type);
    item.setAttribute ("ID", id);
    item.setAttribute ("OriginalID", id);
    item.setAttribute ("PlektraVersion", "1.52.4");
    item.setAttribute ("Name", name);
    auto* routing = item.createNewChildElement ("Routing");
    routing->setAttribute ("Module", selected);
    for (int p = 0; p < 9; ++p)
        routing->setAttribute ("Order" + juce::String (p + 1), order[static_cast<size_t> (p)]);
    for (int m = 0; m < 9; ++m)
    {
        auto* e = item.createNewChildElement (tags[m]);
        const auto i = static_cast<size_t> (m);
        e->setAttribute ("ID", m);
        e->setAttribute ("IsConnected", connected[i] ? 1 : 0);
        e->setAttribute ("IsBypassed", bypassed[i] ? 1 : 0);
        e->setAttribute ("Model", models[i]);
        const int n = m == 0 ? 0 : paramRowsOf (m, models[i]);
        e->setAttribute ("NumParams", n);
        for (int k = 0; k < n; ++k)
            e->setAttribute ("Param" + juce::String (k + 1), CPKXml::formatReal (param (m, k)));
    }
    item.createNewChildElement ("ProgramLevel")->setAttribute ("Param", CPKXml::formatReal (level));
    auto* exp = item.createNewChildElement ("ExpPedal");
    exp->setAttribute ("TargetModule", expModule);
    exp->setAttribute ("TargetParam", expParam);
    exp->setAttribute ("Min", CPKXml::formatReal (expMin));
    exp->setAttribute ("Max", CPKXml::formatReal (expMax));
    for (int p = 0; p < 2; ++p)
    {
        auto* cp = item.createNewChildElement (p == 0 ? "ControlPedal1" : "ControlPedal2");
        cp->setAttribute ("Target", cpTarget[static_cast<size_t> (p)]);
        cp->setAttribute ("Factor", cpFactor[static_cast<size_t> (p)]);
    }
    return item.toString (juce::XmlElement::TextFormat().withoutHeader());
}
} // namespace programtest
