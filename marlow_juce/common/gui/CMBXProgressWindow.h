#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace CMBXProgressWindowDetail
{
// The worker's last report. A base of its own, before the window, so that it outlives the window's
// destructor, which may still wait for a worker that reports.
struct ReportedProgress
{
    std::atomic<double> reported { 0.0 };
};
} // namespace CMBXProgressWindowDetail

// A juce::ThreadWithProgressWindow whose worker may report progress as often as it likes. The
// library's setProgress stores a plain double that the bar's timer reads on the message thread, a
// data race with every worker that calls it. Here the worker's report goes into an atomic, and a timer
// of the window hands it to the bar on the message thread, so the bar's value is only ever touched
// there.
class CMBXProgressWindow : private CMBXProgressWindowDetail::ReportedProgress, public juce::ThreadWithProgressWindow
{
public:
    // [message thread] As juce::ThreadWithProgressWindow's.
    CMBXProgressWindow (const juce::String& windowTitle, bool hasProgressBar, bool hasCancelButton,
                        int timeOutMsWhenCancelling = 10000, const juce::String& cancelButtonText = {},
                        juce::Component* componentToCentreAround = nullptr);

    // [any] The bar's position, 0 to 1; it moves at the window's next refresh.
    void setProgress (double newProgress) noexcept { reported.store (newProgress, std::memory_order_relaxed); }

    // [any] The last position reported.
    double getReportedProgress() const noexcept { return reported.load (std::memory_order_relaxed); }

private:
    struct HandOver : juce::Timer
    {
        explicit HandOver (CMBXProgressWindow& w) : window (w) {}
        void timerCallback() override;
        CMBXProgressWindow& window;
    };
    // Faster than the window's own refresh, so the bar moves as soon as it would have.
    static constexpr int handOverMs = 40;
    HandOver handOver { *this };
};
