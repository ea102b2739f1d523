#include "common/debug/CPKDebugCpuUsagePane.h"

#include "common/audio/CPKAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
struct StageRow
{
    const char* key;
    const char* nameLabel;
    const char* text;
    const char* bar;
};

// In CPKStageTimes row order, from y 115 down every 20 pixels.
const StageRow stageRows[CPKStageTimes::numStageRows] = {
    { "Pickup", "LabelPickup", "Pick-up", "SliderPickup" },
    { "HPF", "LabelHPF", "HPF", "SliderAudition" },
    { "Emphasis", "LabelEmphasis", "Emphasis\n", "SliderEmphasis" },
    { "Deemphasis", "LabelDeemphasis", "De-emphasis", "SliderDeemphasis" },
    { "Tuner", "LabelTuner", "Tuner", "SliderTuner" },
    { "Pedal1", "LabelPedal1", "Pedal 1", "SliderPedal1" },
    { "Pedal2", "LabelPedalFx2", "Pedal 2\n", "SliderPedal2" },
    { "Amp", "LabelAmp", "Amp", "SliderAmp" },
    { "Cabinet", "LabelCabinet", "Cabinet\n", "SliderCabinet" },
    { "NoiseRed", "LabelNoiseRed", "Noise Red\n", "SliderNoiseRed" },
    { "Mod", "LabelMod", "Mod", "SliderMod" },
    { "Delay", "LabelDelay", "Delay", "SliderDelay" },
    { "Reverb", "LabelReverb", "Reverb", "SliderReverb" },
    { "ProgLevel", "LabelProgLevel", "Prog.Level", "SliderProgLevel" },
    { "Modules", "LabelModules", "Modules", "SliderModules" },
    { "Metronome", "LabelMetronome", "Metronome\n", "SliderMetronome" },
    { "Echo", "LabelEcho", "Echo", "SliderEcho" },
    { "Loudness", "LabelLoudness", "Loudness", "SliderLoudness" },
};

struct TotalRow
{
    int y;
    int nameWidth;
    const char *name, *text, *bar, *avgPercent, *maxPercent, *now, *avg, *max;
};

const TotalRow totalRows[2] = {
    { 55, 65, "LabelTotalByJuce", "by JUCE", "SliderTotalByJuce", "LabelTotalByJuceAvgPercent", "LabelTotalByJuceMaxPercent",
      "LabelTotalByJuceNowCycles", "LabelTotalByJuceAvgCycles", "LabelTotalCyclesMaxByJuce" },
    { 75, 50, "LabelTotalByMARLOW", "by MARLOW", "SliderTotalByMARLOW", "LabelTotalByMARLOWAvgPercent",
      "LabelTotalByMARLOWMaxPercent", "LabelTotalByMARLOWNowCycles", "pLabelTotalByMARLOWAvgCycles",
      "LabelTotalByMARLOWMaxCycles" },
};

juce::String percent (double fraction) { return juce::String (fraction * 100.0, 1) + "%"; }
juce::String count (double cycles) { return juce::String ((juce::int64) std::llround (cycles)); }
} // namespace

juce::Label* CPKDebugCpuUsagePane::addLabel (const juce::String& name, const juce::String& text, float height, bool bold,
                                             juce::Justification justification, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    auto* raw = label.get();
    addAndMakeVisible (*raw);
    children.push_back (std::move (label));
    childBounds.push_back (bounds);
    return raw;
}

juce::Slider* CPKDebugCpuUsagePane::addBar (const juce::String& name, double maximum, double interval, juce::Rectangle<int> bounds)
{
    auto slider = std::make_unique<juce::Slider> (name);
    slider->setSliderStyle (juce::Slider::LinearBar);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
    slider->setRange (0.0, maximum, interval);
    slider->setValue (0.0, juce::dontSendNotification);
    slider->addListener (this);
    auto* raw = slider.get();
    addAndMakeVisible (*raw);
    children.push_back (std::move (slider));
    childBounds.push_back (bounds);
    return raw;
}

CPKDebugCpuUsagePane::CPKDebugCpuUsagePane()
{
    setName ("DebugUsagePane");
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;
    title = addLabel ("LabelTitle", "CPU Usage - AudioCallback", 18.0f, true, left, { 5, 5, 240, 25 });
    addLabel ("LabelTotal", "Total", 13.0f, false, left, { 15, 35, 150, 16 });
    addLabel ("LabelAvgPercent", "avg\n", 13.0f, false, left, { 229, 35, 40, 16 });
    addLabel ("LabelMaxPercent", "max", 13.0f, false, left, { 274, 35, 40, 16 });
    addLabel ("LabelNowCycles", "now", 13.0f, false, left, { 324, 35, 40, 16 });
    addLabel ("LabelAvgCycles", "avg\n", 13.0f, false, left, { 379, 35, 40, 16 });
    addLabel ("LabelMaxCycles", "max", 13.0f, false, left, { 429, 35, 40, 16 });

    for (int t = 0; t < 2; ++t)
    {
        const auto& r = totalRows[t];
        auto& row = rows[t == 0 ? CPKStageTimes::callback : CPKStageTimes::block];
        row.name = addLabel (r.name, r.text, 10.0f, false, left, { 16, r.y, r.nameWidth, 16 });
        row.bar = addBar (r.bar, 1.0, 0.01, { 85, r.y, 130, 16 });
        row.avgPercent = addLabel (r.avgPercent, "0%", 13.0f, false, left, { 229, r.y, 40, 16 });
        row.maxPercent = addLabel (r.maxPercent, "0%", 13.0f, false, left, { 274, r.y, 40, 16 });
        row.now = addLabel (r.now, "-", 13.0f, false, left, { 325, r.y, 51, 16 });
        row.avg = addLabel (r.avg, "-", 13.0f, false, left, { 380, r.y, 51, 16 });
        row.max = addLabel (r.max, "-", 13.0f, false, left, { 430, r.y, 51, 16 });
    }

    for (int i = 0; i < CPKStageTimes::numStageRows; ++i)
    {
        const auto& s = stageRows[i];
        const int y = 115 + 20 * i;
        const juce::String key (s.key);
        auto& row = rows[i];
        row.name = addLabel (s.nameLabel, s.text, 13.0f, false, left, { 15, y, 70, 16 });
        row.bar = addBar (s.bar, 10000000.0, 1.0, { 85, y, 215, 16 });
        row.now = addLabel ("Label" + key + "Now", "0%", 13.0f, false, right, { 325, y, 55, 16 });
        row.avg = addLabel ("Label" + key + "Avg", "0%", 13.0f, false, right, { 380, y, 55, 16 });
        row.max = addLabel ("Label" + key + "Max", "0%", 13.0f, false, right, { 430, y, 55, 16 });
    }

    addLabel ("LabelNoteModules", "NOTE: The modules include Tuner, Pedal1/2, Amp/Cab, NR, Mod, Delay, Reverb and Program Level.",
              11.0f, false, left, { 15, 480, 470, 20 });
    addLabel ("LabelNoteModules", "NOTE: The bars except Total means the average of clock cycles.", 11.0f, false, left,
              { 15, 500, 470, 20 });

    calibrationCounter = CPKStageTimes::now();
    calibrationMs = juce::Time::getMillisecondCounterHiRes();
    setSize (500, 800);
    if (auto* gui = CPKGuiManager::instance())
        gui->addListener (this);
}

CPKDebugCpuUsagePane::~CPKDebugCpuUsagePane()
{
    if (auto* gui = CPKGuiManager::instance())
        gui->removeListener (this);
    stopMeasuring();
    while (! children.empty())
    {
        auto first = std::move (children.front());
        children.erase (children.begin());
    }
}

void CPKDebugCpuUsagePane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFFFFFFF));
    g.setColour (juce::Colour (0x1A000000));
    const int w = juce::roundToInt (getWidth() * 0.95);
    g.fillRoundedRectangle (9.0f, 30.0f, (float) w, 67.0f, 10.0f);
    g.fillRoundedRectangle (9.0f, 105.0f, (float) w, 535.0f, 10.0f);
}

void CPKDebugCpuUsagePane::resized()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setBounds (childBounds[i]);
    title->setBounds (5, 5, juce::roundToInt (getWidth() * 0.48), 25);
}

void CPKDebugCpuUsagePane::startMeasuring()
{
    auto& times = CPKStageTimes::shared();
    baseBlocks = times.blocks.load (std::memory_order_acquire);
    for (int r = 0; r < CPKStageTimes::numRows; ++r)
    {
        baseSums[r] = times.rows[r].sum.load (std::memory_order_relaxed);
        times.rows[r].max.exchange (0, std::memory_order_relaxed);
        cycles[r] = {};
    }
    loadByBlock = loadByCallback = {};
    measuring = true;
    times.enabled.store (true, std::memory_order_relaxed);
}

void CPKDebugCpuUsagePane::stopMeasuring()
{
    if (! measuring)
        return;
    measuring = false;
    CPKStageTimes::shared().enabled.store (false, std::memory_order_relaxed);
}

void CPKDebugCpuUsagePane::guiTick (CPKGuiManager*)
{
    if (isShowing() != measuring)
    {
        if (measuring)
            stopMeasuring();
        else
            startMeasuring();
    }
    if (measuring)
        update();
}

void CPKDebugCpuUsagePane::update()
{
    auto& times = CPKStageTimes::shared();
    const uint64_t blocks = times.blocks.load (std::memory_order_acquire) - baseBlocks;
    if (blocks == 0)
        return;
    for (int r = 0; r < CPKStageTimes::numRows; ++r)
    {
        auto& f = times.rows[r];
        auto& c = cycles[r];
        c.now = (double) f.last.load (std::memory_order_relaxed);
        c.average = (double) (f.sum.load (std::memory_order_relaxed) - baseSums[r]) / (double) blocks;
        c.maximum = std::max (c.maximum, (double) f.max.exchange (0, std::memory_order_relaxed));
    }

    // Counts per millisecond, and the processor's scale from milliseconds to its period.
    const double ms = juce::Time::getMillisecondCounterHiRes() - calibrationMs;
    const double perMs = ms > 0.0 ? (double) (CPKStageTimes::now() - calibrationCounter) / ms : 0.0;
    auto* processor = CPKAudioProcessor::instance();
    const double scale = processor != nullptr ? processor->getLoadScale() : 0.0;
    auto fraction = [&] (double counts) { return perMs > 0.0 ? counts / perMs * scale : 0.0; };
    for (auto [row, load] : { std::pair { CPKStageTimes::block, &loadByBlock }, std::pair { CPKStageTimes::callback, &loadByCallback } })
    {
        const auto& c = cycles[row];
        *load = { fraction (c.now), fraction (c.average), fraction (c.maximum) };
        auto& r = rows[row];
        r.bar->setValue (std::min (1.0, load->average), juce::dontSendNotification);
        r.avgPercent->setText (percent (load->average), juce::dontSendNotification);
        r.maxPercent->setText (percent (load->maximum), juce::dontSendNotification);
        r.now->setText (count (c.now), juce::dontSendNotification);
        r.avg->setText (count (c.average), juce::dontSendNotification);
        r.max->setText (count (c.maximum), juce::dontSendNotification);
    }
    for (int i = 0; i < CPKStageTimes::numStageRows; ++i)
    {
        const auto& c = cycles[i];
        auto& r = rows[i];
        r.bar->setValue (std::min (10000000.0, c.average), juce::dontSendNotification);
        r.now->setText (count (c.now), juce::dontSendNotification);
        r.avg->setText (count (c.average), juce::dontSendNotification);
        r.max->setText (count (c.maximum), juce::dontSendNotification);
    }
}
