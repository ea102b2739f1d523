/*
 * Animates a snapshot of the target in its parent. The constructor turns offset, scale and
 * duration into rates per millisecond, and each timer tick passes the clock to advance, which
 * applies them to the elapsed time. The last tick shows the real component and deletes the
 * overlay.
 */
#include "common/panes/side/CPKFadeInComponent.h"

#include <cmath>

CPKFadeInComponent::CPKFadeInComponent (juce::Component* t, int durationMs, int dx, int dy, float startScale)
    : target (t)
{
    const float duration = (float) juce::jmax (1, durationMs);
    if (t != nullptr)
    {
        snapshot = t->createComponentSnapshot (t->getLocalBounds(), true, 1.0f);
        setBounds (t->getBounds().translated (dx, dy));
        if (auto* parent = t->getParentComponent())
        {
            parent->addAndMakeVisible (this);
            toFront (false);
            t->toBehind (this);
        }
        centreX = (float) (t->getX() + dx) + 0.5f * (float) t->getWidth();
        centreY = (float) (t->getY() + dy) + 0.5f * (float) t->getHeight();
    }
    progressPerMs = 1.0f / duration;
    // The rates undo the offset: with dx 20 over 200 ms the centre moves by -0.1 a millisecond and
    // ends on the target's own.
    xPerMs = (float) -dx / duration;
    yPerMs = (float) -dy / duration;
    scale = startScale;
    scalePerMs = (1.0f - startScale) / duration;
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
}

CPKFadeInComponent::~CPKFadeInComponent() { stopTimer(); }

void CPKFadeInComponent::paint (juce::Graphics& g)
{
    if (! snapshot.isValid())
        return;
    g.setOpacity (progress);
    g.drawImage (snapshot, 0, 0, getWidth(), getHeight(), 0, 0, snapshot.getWidth(), snapshot.getHeight(), false);
}

void CPKFadeInComponent::timerCallback() { advance (juce::Time::getMillisecondCounter()); }

bool CPKFadeInComponent::advance (juce::uint32 now)
{
    // The first tick counts as no time, so a late timer start skips nothing. The unsigned
    // difference also survives a wrap of the counter.
    const float elapsed = lastTick == 0 ? 0.0f : (float) (now - lastTick);
    lastTick = now;
    progress += elapsed * progressPerMs;
    if (progress >= 1.0f || std::isnan (progress) || getParentComponent() == nullptr)
    {
        // The target may have been deleted meanwhile; the safe pointer is then null.
        if (auto* t = target.getComponent())
        {
            t->toFront (false);
            t->setVisible (true);
        }
        // No member may be touched after this, and a caller must drop its pointer on false.
        delete this;
        return false;
    }
    if (xPerMs == 0.0f && yPerMs == 0.0f && scalePerMs == 0.0f)
    {
        repaint();
        return true;
    }
    centreX += elapsed * xPerMs;
    centreY += elapsed * yPerMs;
    scale += elapsed * scalePerMs;
    const int w = juce::roundToInt (std::nearbyint ((float) snapshot.getWidth() * scale));
    const int h = juce::roundToInt (std::nearbyint ((float) snapshot.getHeight() * scale));
    const int x = (int) std::nearbyint (centreX) - w / 2;
    const int y = (int) std::nearbyint (centreY) - h / 2;
    setBounds (x, y, w, h);
    repaint();
    return true;
}
