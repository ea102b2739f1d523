#pragma once

#include "tests/common/widgets/DrawnTextContrast.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

// Every text a window draws, read off its pixels: the window is drawn twice through a context that
// passes everything to the software renderer, once as it is and once with its glyphs left out. The
// glyphs' outlines say where each text lies and in which colour it was drawn, the two pictures which
// pixels are its ink and what lies under them. A text drawn into a picture first, or through a
// component's cached image, draws no glyphs here and is not read.
namespace drawntext
{
struct TextRun
{
    juce::Rectangle<float> bounds; // in the picture's pixels
    juce::Colour colour;           // its fill with the opacity it was drawn at
};

class GlyphRecordingContext : public juce::LowLevelGraphicsContext
{
public:
    GlyphRecordingContext (const juce::Image& image, bool drawGlyphs, std::vector<TextRun>& runs)
        : inner (image), glyphs (drawGlyphs), found (runs)
    {
    }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override
    {
        state.transform = juce::AffineTransform::translation (o).followedBy (state.transform);
        inner.setOrigin (o);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        state.transform = t.followedBy (state.transform);
        inner.addTransform (t);
    }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override
    {
        saved.push_back (state);
        inner.saveState();
    }
    void restoreState() override
    {
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
        inner.restoreState();
    }
    void beginTransparencyLayer (float opacity) override
    {
        saved.push_back (state);
        state.layerOpacity *= opacity;
        inner.beginTransparencyLayer (opacity);
    }
    void endTransparencyLayer() override
    {
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
        inner.endTransparencyLayer();
    }
    void setFill (const juce::FillType& f) override
    {
        state.fill = f;
        inner.setFill (f);
    }
    // As the renderer does: the opacity replaces the fill colour's alpha.
    void setOpacity (float o) override
    {
        state.fill.setOpacity (o);
        inner.setOpacity (o);
    }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { inner.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { inner.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { inner.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { inner.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { inner.drawLine (l); }
    void setFont (const juce::Font& f) override
    {
        state.font = f;
        inner.setFont (f);
    }
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        record (glyph, t);
        if (glyphs)
            inner.drawGlyph (glyph, t);
    }

private:
    void record (int glyph, const juce::AffineTransform& t)
    {
        if (inner.isClipEmpty())
            return;
        juce::Path outline;
        state.font.getTypefacePtr()->getOutlineForGlyph (glyph, outline);
        if (outline.isEmpty())
            return;
        const float h = state.font.getHeight();
        const auto toPicture = juce::AffineTransform::scale (h * state.font.getHorizontalScale(), h).followedBy (t).followedBy (state.transform);
        auto bounds = outline.getBoundsTransformed (toPicture).expanded (1.0f);
        const auto clip = inner.getClipBounds().toFloat().transformedBy (state.transform);
        bounds = bounds.getIntersection (clip);
        if (bounds.isEmpty())
            return;
        const auto colour = (state.fill.isColour() ? state.fill.colour
                             : state.fill.gradient != nullptr
                                 ? state.fill.gradient->getColourAtPosition (0.5).withMultipliedAlpha (state.fill.getOpacity())
                                 : juce::Colours::white.withAlpha (state.fill.getOpacity()))
                                .withMultipliedAlpha (state.layerOpacity);
        // Glyphs of one colour along one line make one text.
        if (! found.empty())
        {
            auto& last = found.back();
            const bool sameLine = std::abs (last.bounds.getCentreY() - bounds.getCentreY()) < h * 0.5f;
            const bool near = bounds.getX() <= last.bounds.getRight() + h && bounds.getRight() >= last.bounds.getX() - h;
            if (last.colour == colour && sameLine && near)
            {
                last.bounds = last.bounds.getUnion (bounds);
                return;
            }
        }
        found.push_back ({ bounds, colour });
    }

    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float layerOpacity = 1.0f;
        juce::Font font;
    };

    juce::LowLevelGraphicsSoftwareRenderer inner;
    bool glyphs;
    std::vector<TextRun>& found;
    State state;
    std::vector<State> saved;
};

struct TextFinding
{
    juce::Rectangle<int> bounds;
    juce::Colour colour;
    double worst = 0.0;
    int inked = 0;
    std::string where; // the component that holds it, and its text where it has one
};

inline std::string describe (juce::Component* c)
{
    if (c == nullptr)
        return "?";
    std::ostringstream out;
    out << typeid (*c).name();
    if (c->getName().isNotEmpty())
        out << " \"" << c->getName() << "\"";
    if (auto* label = dynamic_cast<juce::Label*> (c))
        out << " text \"" << label->getText() << "\"";
    else if (auto* button = dynamic_cast<juce::Button*> (c))
        out << " text \"" << button->getButtonText() << "\"";
    else if (auto* box = dynamic_cast<juce::ComboBox*> (c))
        out << " text \"" << box->getText() << "\"";
    if (auto* parent = c->getParentComponent())
        out << " in " << typeid (*parent).name();
    return out.str();
}

inline void collectDisabled (juce::Component& root, juce::Component& c, std::vector<juce::Rectangle<int>>& out)
{
    if (! c.isVisible() && &c != &root)
        return;
    if (! c.isEnabled())
    {
        out.push_back (root.getLocalArea (&c, c.getLocalBounds()));
        return;
    }
    for (auto* child : c.getChildren())
        collectDisabled (root, *child, out);
}

// The deepest shown component under a point of `root`, whether it takes clicks or not.
inline juce::Component* holderAt (juce::Component& root, juce::Point<int> p)
{
    juce::Component* c = &root;
    for (bool deeper = true; deeper;)
    {
        deeper = false;
        for (int i = c->getNumChildComponents(); --i >= 0;)
        {
            auto* child = c->getChildComponent (i);
            if (child->isVisible() && root.getLocalArea (child, child->getLocalBounds()).contains (p))
            {
                c = child;
                deeper = true;
                break;
            }
        }
    }
    return c;
}

struct Audit
{
    juce::Image with, without;
    std::vector<TextRun> runs;
    std::vector<TextFinding> all;   // every text read, with its contrast
    std::vector<TextFinding> below; // those under the least ratio

    // Those under the least ratio, and every text read (for a look at what was covered).
    std::string report() const { return listed (below); }
    std::string everything() const { return listed (all); }

    static std::string listed (const std::vector<TextFinding>& findings)
    {
        std::ostringstream out;
        for (const auto& f : findings)
            out << "  " << f.worst << " : 1 at " << f.bounds.toString() << " in #" << f.colour.toDisplayString (true) << " (" << f.inked
                << " px): " << f.where << "\n";
        return out.str();
    }
};

// Reads every text `root` draws (enabled components only: a switched-off control may be dim) and
// keeps those whose ink stands less than `least` : 1 out of its ground.
inline Audit auditTexts (juce::Component& root, double least = 4.5)
{
    Audit a;
    const int w = juce::jmax (1, root.getWidth()), h = juce::jmax (1, root.getHeight());
    const auto draw = [&] (bool glyphs, std::vector<TextRun>& runs) {
        juce::Image image (juce::Image::RGB, w, h, true);
        GlyphRecordingContext context (image, glyphs, runs);
        juce::Graphics g (context);
        g.fillAll (juce::Colours::black);
        root.paintEntireComponent (g, true);
        return image;
    };
    a.with = draw (true, a.runs);
    std::vector<TextRun> sameRuns;
    a.without = draw (false, sameRuns);
    std::vector<juce::Rectangle<int>> disabled;
    collectDisabled (root, root, disabled);
    for (size_t i = 0; i < a.runs.size(); ++i)
    {
        const auto& run = a.runs[i];
        // A text drawn again over itself in another colour was its shadow: the text on top is read.
        bool shadow = false;
        for (size_t j = i + 1; j < a.runs.size() && ! shadow; ++j)
        {
            const auto overlap = run.bounds.getIntersection (a.runs[j].bounds);
            shadow = a.runs[j].colour != run.colour && overlap.getWidth() * overlap.getHeight() > 0.6f * run.bounds.getWidth() * run.bounds.getHeight();
        }
        if (shadow)
            continue;
        const auto area = run.bounds.getSmallestIntegerContainer();
        const auto centre = area.getCentre();
        bool off = false;
        for (const auto& d : disabled)
            off = off || d.contains (centre);
        if (off)
            continue;
        const auto reading = read (a.with, a.without, area, run.colour);
        // A text of a few pixels, or one hidden under what was drawn after it, has no ink to read.
        if (reading.inked < 12)
            continue;
        auto* holder = holderAt (root, centre);
        TextFinding f { area, run.colour, reading.worst, reading.inked, describe (holder) };
        a.all.push_back (f);
        if (f.worst < least)
            a.below.push_back (f);
    }
    return a;
}
} // namespace drawntext
