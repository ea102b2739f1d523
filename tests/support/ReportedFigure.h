#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A figure the driver reports about a running stream (its round trip), read around one span of
// the stream: at its start, at its end and whenever the caller looks in between. The figure may
// move within a span (the output queue's spare period is trimmed, or comes back after an underrun
// on a loaded machine), so what was measured over the span is held to the figures reported around
// it, never to one figure read once.
namespace plektra::test
{
class ReportedAroundSpan
{
public:
    explicit ReportedAroundSpan (std::function<int()> readFigure) : read (std::move (readFigure)) { look(); }

    // Reads the figure now; the same figure twice in a row is kept once.
    void look()
    {
        const int figure = read();
        if (seen.empty() || seen.back() != figure)
            seen.push_back (figure);
    }
    const std::vector<int>& figures() const { return seen; }

    // The first figure reported outside [lowestAllowed, highestAllowed], if any.
    std::optional<int> outside (int lowestAllowed, int highestAllowed) const
    {
        for (const int f : seen)
            if (f < lowestAllowed || f > highestAllowed)
                return f;
        return std::nullopt;
    }
    std::string said() const
    {
        std::string s;
        for (const int f : seen)
            s += (s.empty() ? "" : ",") + std::to_string (f);
        return s;
    }

private:
    std::function<int()> read;
    std::vector<int> seen;
};
} // namespace plektra::test
