#pragma once

#include "common/widgets/CPKSliderRelay.h"
#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// A juce::Slider whose listeners join through it and hear of a change when the class above tells
// them (tellValueListenersNow; see CPKSliderRelay). The base of CPKKnob.
class CPKRelayedSlider : public juce::Slider
{
public:
    explicit CPKRelayedSlider (const juce::String& componentName = {}) : juce::Slider (componentName) {}

    // Listeners join here: one added through juce::Slider itself hears only what the toolkit sends.
    void addListener (juce::Slider::Listener* l) { listeners.add (l); }
    void removeListener (juce::Slider::Listener* l) { listeners.remove (l); }

protected:
    void tellValueListenersNow() { relay.tellValueListenersNow(); }

private:
    friend class CPKSliderRelay<CPKRelayedSlider>;

    // A listener may delete the slider.
    template <typename Fn>
    void tellListeners (Fn&& fn)
    {
        const juce::Component::BailOutChecker checker (this);
        listeners.callChecked (checker, fn);
    }

    juce::ListenerList<juce::Slider::Listener> listeners;
    CPKSliderRelay<CPKRelayedSlider> relay { *this };
};

// A knob drawn from a film strip (frames stacked vertically) that shows the frame of its value,
// steps with the arrow keys (optionally wrapping), drags ten times finer while shift is held, can
// be made inert to the mouse, and tells its listeners of every change at once. Shared by the
// knob on juce::Slider and the encoder knob on the Sieve pan knob.
template <typename SliderBase>
class CPKFilmStripKnob : public SliderBase, public CPKTooltipCustomizer
{
public:
    CPKFilmStripKnob (const juce::String& componentName, juce::Image* filmStrip, int numFrames) : SliderBase (componentName)
    {
        setKnobImage (filmStrip, numFrames);
        this->setWantsKeyboardFocus (true);
        SliderBase::setMouseDragSensitivity (dragSensitivity);
    }

    // The frame for a value; an empty range shows frame 0 and the index never leaves the strip.
    static int frameFor (double value, double minimum, double maximum, int frames) noexcept
    {
        if (frames <= 1 || ! (maximum > minimum))
            return 0;
        const double f = frames * (value - minimum) / (maximum - minimum) - 1.0 / (frames - 1);
        return juce::jlimit (0, frames - 1, (int) std::trunc (f));
    }

    using SliderBase::setValue;
    virtual void setValue (double v, bool sendUpdate, bool /*synchronous*/)
    {
        SliderBase::setValue (v, sendUpdate ? juce::sendNotificationSync : juce::dontSendNotification);
    }
    // Every change reaches the listeners before the change returns, however it was made (the slider
    // base's asynchronous notification too): the notification the base sends itself is dropped.
    // Once, not twice for a synchronous setValue: a listener that counts steps, undoes or sends the
    // value on would act on one change two times.
    void valueChanged() override
    {
        // A change heard of takes the place of a position planted for a press.
        press.planted = false;
        SliderBase::valueChanged();
        this->tellValueListenersNow();
    }
    virtual void setEnabled (bool enabled)
    {
        juce::Component::setEnabled (enabled);
        setTooltipEnabled (enabled);
    }

    void setKnobImage (juce::Image* filmStrip, int numFrames)
    {
        strip = filmStrip;
        frames = numFrames;
        if (strip != nullptr && frames >= 1)
            this->setSize (strip->getWidth(), strip->getHeight() / frames);
    }
    juce::Image* getKnobImage() const noexcept { return strip; }
    int getNumFrames() const noexcept { return frames; }
    void setImageOffset (int x, int y) { offsetX = x; offsetY = y; }
    void setKeyPageStep (double step) { keyPageStep = step; }
    void setWrapAround (bool on) { wrapAround = on; }
    bool getWrapAround() const noexcept { return wrapAround; }
    void setMouseDragSensitivity (int pixels)
    {
        dragSensitivity = pixels;
        SliderBase::setMouseDragSensitivity (pixels);
    }
    void setHintText (const juce::String& hint)
    {
        hintText = replaceLineBreakMarkers (hint);
        if (this->getTooltip().isEmpty())
            setTooltip ({});
    }
    const juce::String& getHintText() const noexcept { return hintText; }
    void setTooltip (const juce::String& text) override
    {
        juce::SettableTooltipClient::setTooltip (CPKHintText::compose (hintText, this->getName(), text));
    }
    juce::String getTextFromValue (double v) override
    {
        const auto text = SliderBase::getTextFromValue (v);
        return text.length() <= trailingCharsToDrop ? juce::String() : text.dropLastCharacters (trailingCharsToDrop);
    }
    // What a drag step, a wheel step or a key step at `attempted` lands on (snapAttempt). A drag
    // step whose position is the press's own shows the value the press found: the pointer has not
    // moved the knob.
    double snapValue (double attempted, juce::Slider::DragMode mode) final
    {
        if (mode == juce::Slider::notDragging)
            return snapAttempt (attempted, mode);
        if (press.active && std::abs (attempted - press.position) <= 1.0e-9 * juce::jmax (1.0, this->getMaximum() - this->getMinimum()))
        {
            // The base is about to set what this returns; the position it started from was never
            // heard of, and it goes as it came.
            if (press.planted)
            {
                press.planted = false;
                SliderBase::setValue (press.shown, juce::dontSendNotification);
            }
            lastDragPosition = press.position;
            return press.shown;
        }
        lastDragPosition = attempted;
        return snapAttempt (attempted, mode);
    }
    juce::Component* getTooltipComponent() override { return this; }
    int currentFrame() const { return frameFor (this->getValue(), this->getMinimum(), this->getMaximum(), frames); }
    bool isFineDragging() const noexcept { return fineDrag; }

    void fillFocusBackground (juce::Graphics& g)
    {
        if (strip == nullptr || ! this->hasKeyboardFocus (true))
            return;
        g.setColour (focusColour.withAlpha (focusAlpha));
        g.fillRoundedRectangle (focusRect().toFloat(), 5.0f);
    }
    void fillFocusHighlight (juce::Graphics& g)
    {
        if (strip == nullptr || ! this->hasKeyboardFocus (true))
            return;
        g.setColour (focusColour.withAlpha (focusAlpha * 0.2f));
        g.fillRect (focusRect());
    }

    void paint (juce::Graphics& g) override
    {
        if (strip == nullptr || frames < 1)
        {
            SliderBase::paint (g);
            return;
        }
        const int w = strip->getWidth(), h = strip->getHeight() / frames;
        const int frame = currentFrame();
        if (! this->isEnabled())
        {
            g.setOpacity (0.5f);
            g.drawImage (*strip, offsetX, offsetY, w, h, 0, frame * h, w, h);
            return;
        }
        fillFocusBackground (g);
        g.setOpacity (1.0f);
        g.drawImage (*strip, offsetX, offsetY, w, h, 0, frame * h, w, h);
        fillFocusHighlight (g);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (! this->isEnabled())
            return false;
        const double v = this->getValue(), i = this->getInterval(), lo = this->getMinimum(), hi = this->getMaximum();
        double next = 0.0;
        if (key.isKeyCode (juce::KeyPress::upKey))
            next = wrapAround && v == hi ? lo : juce::jmin (v + i * keyPageStep, hi);
        else if (key.isKeyCode (juce::KeyPress::downKey))
            next = wrapAround && v == lo ? hi : v - i * keyPageStep;
        else if (key.isKeyCode (juce::KeyPress::rightKey))
            next = wrapAround && v == hi ? lo : juce::jmin (v + i, hi);
        else if (key.isKeyCode (juce::KeyPress::leftKey))
            next = wrapAround && v == lo ? hi : v - i;
        else
            return false;
        setValue (snapValue (next, juce::Slider::notDragging), true, false);
        if (! this->isMouseOver (true))
            showTooltipNow (100);
        return true;
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (operable)
            pressAt (e, dragPositionOf (this->getValue()));
    }
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (operable)
            SliderBase::mouseDoubleClick (e);
    }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (! operable)
            return;
        SliderBase::mouseWheelMove (e, wheel);
        setTooltipImmediate (true);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! operable)
            return;
        if (e.mods.isShiftDown() && ! fineDrag)
        {
            fineDrag = true;
            SliderBase::mouseUp (e);
            SliderBase::setMouseDragSensitivity (10 * dragSensitivity);
            e.source.enableUnboundedMouseMovement (true);
            // On from where the coarse drag had got to, the value shown unchanged.
            pressAt (e, lastDragPosition);
            fineStart = e.getPosition();
        }
        SliderBase::mouseDrag (e);
        setTooltipImmediate (true);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! operable)
            return;
        press.active = false;
        if (fineDrag)
        {
            fineDrag = false;
            SliderBase::setMouseDragSensitivity (dragSensitivity);
            e.source.enableUnboundedMouseMovement (false);
            juce::Desktop::setMousePosition (this->localPointToGlobal (fineStart));
        }
        SliderBase::mouseUp (e);
    }
    void focusOfChildComponentChanged (juce::Component::FocusChangeType cause) override
    {
        if (cause == juce::Component::focusChangedByTabKey && this->hasKeyboardFocus (false))
            refreshShownTooltip();
        this->repaint();
    }

    juce::Colour focusColour { 0xFF0000FFu };
    int trailingCharsToDrop = 0;
    juce::Rectangle<int> focusArea;
    float focusAlpha = 0.35f;
    bool operable = true;

protected:
    // What a step lands on: the drag's raw position (mode other than notDragging) or a wheel's or
    // key's value mapped to the value shown.
    virtual double snapAttempt (double attempted, juce::Slider::DragMode) { return attempted; }
    // The raw drag position that snapAttempt maps onto `value` while dragging: a knob whose drag
    // holds still over sticky zones gives the position its zones put the value at (the middle of
    // a zone for the value it holds), so that a drag goes on from the value shown.
    virtual double dragPositionOf (double value) const { return value; }

    // [message] A press whose drag starts at the raw `position`. The slider base starts its drag
    // from its own value, so in the drag styles it is given the position for the press and the
    // value shown back at the press's own step (snapValue): a press alone changes nothing and tells
    // nobody, and a drag moves the value the way the pointer goes. In the Rotary style the pointer's
    // angle is the position, and the press takes it, as the base does.
    void pressAt (const juce::MouseEvent& e, double position)
    {
        if (this->getSliderStyle() == juce::Slider::Rotary)
        {
            press.active = false;
            SliderBase::mouseDown (e);
            return;
        }
        // A press made again inside a press (the fine drag's, at the press's own step) keeps the
        // value the first one found.
        const double shown = press.planted ? press.shown : this->getValue();
        press = { true, false, shown, shown };
        if (position != shown)
        {
            SliderBase::setValue (position, juce::dontSendNotification);
            // As the base keeps it: within the range, on the interval.
            press.position = this->getValue();
            press.planted = true;
        }
        lastDragPosition = press.position;
        SliderBase::mouseDown (e);
        // No drag began (a disabled knob, an empty range): the value shown stays as it was.
        if (press.planted)
        {
            press.planted = false;
            press.active = false;
            SliderBase::setValue (shown, juce::dontSendNotification);
        }
    }

    juce::Rectangle<int> focusRect() const
    {
        const int w = strip != nullptr ? strip->getWidth() : 0;
        const int h = strip != nullptr && frames > 0 ? strip->getHeight() / frames : 0;
        return { offsetX + focusArea.getX(), offsetY + focusArea.getY(), w + focusArea.getWidth(), h + focusArea.getHeight() };
    }

    juce::Image* strip = nullptr;
    juce::String hintText;
    int frames = 0;
    int offsetX = 0, offsetY = 0;
    double keyPageStep = 10.0;
    bool fineDrag = false;
    int dragSensitivity = 250;
    juce::Point<int> fineStart;
    bool wrapAround = false;

private:
    struct Press
    {
        bool active = false;  // from a press in a drag style to its release
        bool planted = false; // the slider base holds `position` in place of the value shown
        double shown = 0.0, position = 0.0;
    };
    Press press;
    double lastDragPosition = 0.0;
};
