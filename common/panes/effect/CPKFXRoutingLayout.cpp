/*
 * Turns module widths and chain order into pixel positions, with no state kept between calls.
 * computeSlots() comes first, and the other functions place a button, name, frame or arrow
 * relative to one of its slots. Slots are indexed by module number, while the chain order decides
 * only their x.
 */
#include "common/panes/effect/CPKFXRoutingLayout.h"

namespace CPKFXRoutingLayout
{
bool computeSlots (const SlotInput& in, std::array<juce::Rectangle<int>, numModules>& slots)
{
    int n = 0, sum = 0;
    for (int m = 0; m < numModules; ++m)
        if (in.slotted[(size_t) m])
        {
            ++n;
            sum += juce::jmax (0, in.buttonWidths[(size_t) m]);
        }
    if (n == 0 || sum <= 0)
        return false;

    for (auto& s : slots)
        s = {};
    const int available = in.paneWidth - in.leftMargin - in.rightMargin;
    // With 800 pixels free, an amp of 100 and five modules of 60, the scale is 2: the amp's 200 is
    // cut to 180 and the others get 120. The excess of 20 gives each of the six slots 3 more, so
    // they end at 183 and 123, and 2 pixels stay unused at the right.
    const float scale = (float) available / (float) sum;
    int excess = 0;
    for (int m = 0; m < numModules; ++m)
    {
        if (! in.slotted[(size_t) m])
            continue;
        int w = (int) ((float) in.buttonWidths[(size_t) m] * scale);
        const int cap = m == ampModule ? ampCap : moduleCap;
        if (w > cap)
        {
            excess += w - cap;
            w = cap;
        }
        slots[(size_t) m].setSize (w, in.paneHeight);
    }
    for (int m = 0; m < numModules; ++m)
        if (in.slotted[(size_t) m])
            slots[(size_t) m].setWidth (slots[(size_t) m].getWidth() + excess / n);

    int x = in.leftMargin;
    for (int j = 0; j < numModules; ++j)
    {
        const int m = in.order[(size_t) j];
        if (m < 0 || m >= numModules || ! in.slotted[(size_t) m])
            continue;
        slots[(size_t) m].setPosition (x, 0);
        x += slots[(size_t) m].getWidth();
    }
    return true;
}

juce::Point<float> buttonTarget (const juce::Rectangle<int>& s, int bw, int bh, int maxH, int liftBy) noexcept
{
    maxH = juce::jmax (0, maxH);
    const float half = (float) s.getHeight() * 0.5f;
    const int hi = (int) half;
    // The y below makes all buttons of a row end on one line, whatever their own height. With a
    // slot height of 180 and a tallest button of 60, off is 15 and the unlifted bottom edge is
    // 152; once the tallest passes half the slot, that edge stays at 167.
    const int off = (float) maxH > half ? hi - maxH : (int) ((half - (float) maxH) * 0.5f);
    const int x = s.getX() + (int) ((float) (s.getWidth() - bw) * 0.5f);
    const int y = maxH - bh + hi + 10 + off - liftBy - 23;
    return { (float) x, (float) y };
}

juce::Point<float> modelLabelPosition (const juce::Rectangle<int>& s, int lw, int lh, int liftBy) noexcept
{
    const int x = s.getX() + (int) ((float) (s.getWidth() - lw) * 0.5f);
    const int y = s.getHeight() - lh - 13 - liftBy;
    return { (float) x, (float) y };
}

juce::Rectangle<int> selectionFrameBounds (const juce::Rectangle<int>& s, int module, int selectedY, int lw, int lh,
                                           int bh) noexcept
{
    const int w = juce::jmax (lw, s.getWidth()) + (module == ampModule ? 5 : 0);
    return { s.getX(), selectedY - lh + 22, w, bh - 2 };
}

juce::Path connectorArrow (const juce::Rectangle<int>& s, int c)
{
    float xs = (float) (s.getX() + 2);
    // A slot starting left of x = 8 puts even the arrow's tip at -8.
    if (xs < 10.0f)
        xs = -20.0f;
    const float cf = (float) c;
    juce::Path p;
    p.startNewSubPath (xs + 12.0f, cf - 7.0f);
    p.lineTo (xs - 8.0f, cf + 2.0f);
    p.lineTo (xs - 8.0f, cf - 15.0f);
    p.closeSubPath();
    return p;
}
} // namespace CPKFXRoutingLayout
