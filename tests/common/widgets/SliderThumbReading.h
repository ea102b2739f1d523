#pragma once

#include "common/widgets/CPKSlider.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

// Where a picture slider shows its thumb, found in the slider as rendered: the thumb picture is
// looked for at every place along the travel where it would be wholly inside the slider, and the
// place whose pixels match it best wins. A thumb drawn cut off or not at all matches nowhere.
namespace sliderthumb
{
inline bool horizontal (const CPKSlider& s) { return s.getSliderStyle() == juce::Slider::LinearHorizontal; }

inline juce::Image render (CPKSlider& s)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, s.getWidth()), juce::jmax (1, s.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF203040u));
    // The slider's own drawing only: a value box beside the track is no part of it.
    s.paint (g);
    return image;
}

struct Found
{
    int start = -1;           // the thumb's first column (or row) along the travel
    double error = 1.0e9;     // the mean difference of its opaque pixels, 0 .. 255
    int centre (const juce::Image& thumb, bool across) const { return start + (across ? thumb.getWidth() : thumb.getHeight()) / 2; }
};

inline Found locate (const juce::Image& shot, const juce::Image& thumb, bool across)
{
    Found best;
    const int length = across ? shot.getWidth() - thumb.getWidth() : shot.getHeight() - thumb.getHeight();
    for (int at = 0; at <= length; ++at)
        for (int side = 0; side + (across ? thumb.getHeight() : thumb.getWidth()) <= (across ? shot.getHeight() : shot.getWidth()); ++side)
        {
            double sum = 0.0;
            int n = 0;
            for (int y = 0; y < thumb.getHeight(); ++y)
                for (int x = 0; x < thumb.getWidth(); ++x)
                {
                    const auto t = thumb.getPixelAt (x, y);
                    if (t.getAlpha() < 255)
                        continue;
                    const auto p = across ? shot.getPixelAt (at + x, side + y) : shot.getPixelAt (side + x, at + y);
                    sum += std::abs (t.getRed() - p.getRed()) + std::abs (t.getGreen() - p.getGreen()) + std::abs (t.getBlue() - p.getBlue());
                    ++n;
                }
            if (n > 0 && sum / (3.0 * n) < best.error)
                best = { at, sum / (3.0 * n) };
        }
    return best;
}

inline juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

// At the minimum, the middle and the maximum of its range the slider shows its whole thumb at the
// track's start, its middle and its end (the track as the slider shows it: its drawn extent at the
// minimum), and a press on the thumb's middle seen there sets the slider back to that value.
inline void checkThumbFollowsValue (CPKSlider& slider, const juce::Image& thumb, const juce::String& what)
{
    SCOPED_TRACE (what.toStdString());
    ASSERT_TRUE (thumb.isValid());
    const bool across = horizontal (slider);
    const double lo = slider.getMinimum(), hi = slider.getMaximum();
    const double before = slider.getValue();
    // The track's drawn extent along the travel: what is inked with the thumb out of the way.
    slider.setValue (lo, juce::dontSendNotification);
    const auto atMinimum = render (slider);
    juce::Image blank (juce::Image::ARGB, atMinimum.getWidth(), atMinimum.getHeight(), true);
    {
        juce::Graphics g (blank);
        g.fillAll (juce::Colour (0xFF203040u));
    }
    int trackStart = std::numeric_limits<int>::max(), trackEnd = -1;
    for (int y = 0; y < atMinimum.getHeight(); ++y)
        for (int x = 0; x < atMinimum.getWidth(); ++x)
            if (atMinimum.getPixelAt (x, y) != blank.getPixelAt (x, y))
            {
                const int along = across ? x : y;
                trackStart = std::min (trackStart, along);
                trackEnd = std::max (trackEnd, along + 1);
            }
    ASSERT_GT (trackEnd, trackStart);
    const int thumbLength = across ? thumb.getWidth() : thumb.getHeight();
    const int travel = trackEnd - trackStart - thumbLength;
    ASSERT_GT (travel, 0);

    struct Row
    {
        double proportion;
        int expectedStart;
    };
    // A vertical slider's minimum is at its bottom.
    for (auto row : { Row { 0.0, across ? trackStart : trackEnd - thumbLength }, Row { 0.5, trackStart + travel / 2 },
                      Row { 1.0, across ? trackEnd - thumbLength : trackStart } })
    {
        SCOPED_TRACE (row.proportion);
        const double value = lo + (hi - lo) * row.proportion;
        slider.setValue (value, juce::dontSendNotification);
        const auto shot = render (slider);
        const auto found = locate (shot, thumb, across);
        EXPECT_LT (found.error, 12.0) << "no whole thumb drawn";
        EXPECT_NEAR (found.start, row.expectedStart, 1.0);

        // A press where the thumb was seen brings it there again, from the other end of the range.
        slider.setValue (row.proportion < 0.5 ? hi : lo, juce::dontSendNotification);
        const int centre = found.centre (thumb, across);
        const auto cross = (float) (across ? slider.getHeight() / 2 : slider.getWidth() / 2);
        const auto p = across ? juce::Point<float> ((float) centre, cross) : juce::Point<float> (cross, (float) centre);
        slider.mouseDown (pressAt (slider, p));
        slider.mouseUp (pressAt (slider, p));
        EXPECT_NEAR (slider.getValue(), value, (hi - lo) * 1.5 / travel + slider.getInterval());
    }
    slider.setValue (before, juce::dontSendNotification);
}
} // namespace sliderthumb
