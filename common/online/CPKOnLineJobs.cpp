#include "common/online/CPKOnLineJobs.h"

#include "common/online/CPKAccountRecord.h"

CPKOnLineRequest::Outcome CPKOnLineJob::exchange (CPKOnLineRequest::Kind kind,
                                                   const std::vector<std::pair<juce::String, juce::String>>& parameters,
                                                   const CPKOnLineCredentials* credentials)
{
    CPKOnLineCredentials current;
    if (credentials == nullptr && credentialSource)
    {
        current = credentialSource();
        credentials = &current;
    }
    return CPKOnLineRequest::exchange (kind, parameters, credentials, [this] { return shouldExit(); });
}

// ---- search

CPKOnLineSearch::CPKOnLineSearch (const juce::Uuid& id, const juce::String& t, const juce::String& field)
    : CPKOnLineJob ("Search"), text (t), searchField (field), requestId (id)
{
}

juce::ThreadPoolJob::JobStatus CPKOnLineSearch::runJob()
{
    auto outcome = exchange (CPKOnLineRequest::Kind::search, { { "q", text }, { "s", searchField } });
    if (! shouldExit())
        callListeners ([&] (CPKOnLineCommandListener& l) { l.searchFinished (requestId, this, outcome.reply, text); });
    return jobHasFinished;
}

// ---- top hits

CPKOnLineTopHit::CPKOnLineTopHit (const juce::Uuid& id, int n) : CPKOnLineJob ("TopHit"), requestId (id), count (n) {}

juce::ThreadPoolJob::JobStatus CPKOnLineTopHit::runJob()
{
    auto outcome = exchange (CPKOnLineRequest::Kind::topHits, { { "num", juce::String (count) } });
    // A failed exchange is reported too, with no reply, as the search's is: the view that asked
    // would otherwise show "Accessing" for ever.
    const juce::String name (answerName);
    if (! shouldExit())
        callListeners ([&] (CPKOnLineCommandListener& l) { l.topHitsFinished (requestId, this, outcome.reply, name); });
    return jobHasFinished;
}

// ---- post

CPKOnLinePost::CPKOnLinePost (std::vector<juce::XmlElement*> items) : CPKOnLineJob ("Post")
{
    body = std::make_unique<juce::XmlElement> ("plektra_api");
    body->setAttribute ("version", "1.0.0.0");
    for (auto* item : items)
        if (item != nullptr)
            body->addChildElement (new juce::XmlElement (*item));
}

juce::String CPKOnLinePost::getBodyText() const
{
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body->toString (format).trim() + "\n";
}

juce::ThreadPoolJob::JobStatus CPKOnLinePost::runJob()
{
    auto outcome = exchange (CPKOnLineRequest::Kind::post, { { "p", getBodyText() } });
    // A failed exchange is reported too, with no reply, which the dispatcher reads as refused (403):
    // the user hears that the upload did not arrive instead of nothing.
    if (! shouldExit())
        callListeners ([&] (CPKOnLineCommandListener& l) { l.postFinished (this, outcome.reply); });
    return jobHasFinished;
}

// ---- user validation

CPKOnLineUserValidation::CPKOnLineUserValidation (std::optional<CPKOnLineCredentials> c)
    : CPKOnLineJob ("UserValidation"), candidate (std::move (c))
{
}

juce::ThreadPoolJob::JobStatus CPKOnLineUserValidation::runJob()
{
    if (candidate && candidate->digest.isEmpty() && candidate->password.isNotEmpty())
    {
        candidate->digest = CPKAccountRecord::digestOfPassword (candidate->password);
        candidate->password.clear();
    }
    auto outcome = exchange (CPKOnLineRequest::Kind::userValidation, {}, candidate ? &*candidate : nullptr);
    if (! shouldExit())
        callListeners ([&] (CPKOnLineCommandListener& l) { l.validationFinished (this, outcome.reply); });
    return jobHasFinished;
}

// ---- favourite

CPKOnLineFavorite::CPKOnLineFavorite (const juce::String& id) : CPKOnLineJob ("Favorite"), itemId (id.trim()) {}

juce::ThreadPoolJob::JobStatus CPKOnLineFavorite::runJob()
{
    // The service counts the download; its answer carries nothing the program uses.
    exchange (CPKOnLineRequest::Kind::favorite, { { "id", itemId } });
    return jobHasFinished;
}
