/*
 * Passes the worker's latest reported progress to the library's progress bar from a timer that the
 * constructor starts.
 */
#include "marlow_juce/common/gui/CMBXProgressWindow.h"

CMBXProgressWindow::CMBXProgressWindow (const juce::String& windowTitle, bool hasProgressBar, bool hasCancelButton,
                                        int timeOutMsWhenCancelling, const juce::String& cancelButtonText,
                                        juce::Component* componentToCentreAround)
    : juce::ThreadWithProgressWindow (windowTitle, hasProgressBar, hasCancelButton, timeOutMsWhenCancelling, cancelButtonText,
                                      componentToCentreAround)
{
    handOver.startTimer (handOverMs);
}

void CMBXProgressWindow::HandOver::timerCallback()
{
    // The qualified name reaches the library's setter; the class's own setProgress would only
    // store the value again.
    window.juce::ThreadWithProgressWindow::setProgress (window.getReportedProgress());
}
