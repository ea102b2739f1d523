#pragma once

#include "common/online/CPKOnLineRequest.h"
#include "marlow_juce/common/CMBXListenerOwner.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How the request jobs report. Calls come on the worker thread that ran the job. `reply` is the
// parsed reply document, null when there was no usable reply; a listener that keeps it takes it
// (release the pointer).
class CPKOnLineCommandListener
{
public:
    virtual ~CPKOnLineCommandListener() = default;
    virtual void searchFinished (const juce::Uuid& /*requestId*/, juce::ThreadPoolJob*,
                                 std::unique_ptr<juce::XmlElement>& /*reply*/, const juce::String& /*text*/) {}
    virtual void postFinished (juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>& /*reply*/) {}
    virtual void topHitsFinished (const juce::Uuid& /*requestId*/, juce::ThreadPoolJob*,
                                  std::unique_ptr<juce::XmlElement>& /*reply*/, const juce::String& /*text*/) {}
    virtual void validationFinished (juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>& /*reply*/) {}
};

// Common part of the five request jobs: one exchange, then one report (or none), unless the job was
// asked to stop, in which case the exchange is abandoned and nothing is reported.
class CPKOnLineJob : public juce::ThreadPoolJob, public CMBXListenerOwner<CPKOnLineCommandListener>
{
public:
    explicit CPKOnLineJob (const juce::String& name) : juce::ThreadPoolJob (name) {}
    CMBXCriticalSection& getLock() override { return lock; }
    // Where an authenticated request takes its account when it is sent; without one, the program's
    // account validator.
    using CredentialSource = std::function<CPKOnLineCredentials()>;
    void setCredentialSource (CredentialSource source) { credentialSource = std::move (source); }

    // The report listeners (the pool job has thread listeners of its own).
    using CMBXListenerOwner<CPKOnLineCommandListener>::addListener;
    using CMBXListenerOwner<CPKOnLineCommandListener>::removeListener;

protected:
    CPKOnLineRequest::Outcome exchange (CPKOnLineRequest::Kind kind,
                                        const std::vector<std::pair<juce::String, juce::String>>& parameters,
                                        const CPKOnLineCredentials* credentials = nullptr);

private:
    CMBXCriticalSection lock;
    CredentialSource credentialSource;
};

class CPKOnLineSearch : public CPKOnLineJob
{
public:
    CPKOnLineSearch (const juce::Uuid& requestId, const juce::String& text, const juce::String& searchField);
    JobStatus runJob() override;

private:
    juce::String text, searchField;
    juce::Uuid requestId;
};

class CPKOnLineTopHit : public CPKOnLineJob
{
public:
    static constexpr const char* answerName = "Top Hits";
    CPKOnLineTopHit (const juce::Uuid& requestId, int count);
    JobStatus runJob() override;

private:
    juce::Uuid requestId;
    int count;
};

class CPKOnLinePost : public CPKOnLineJob
{
public:
    // Deep copies of the items; they stay the caller's.
    explicit CPKOnLinePost (std::vector<juce::XmlElement*> items);
    JobStatus runJob() override;
    // The body document: <plektra_api version="1.0.0.0"> with the items.
    const juce::XmlElement& getBody() const noexcept { return *body; }
    // The value of p: the whole document with its declaration, indented.
    juce::String getBodyText() const;

private:
    std::unique_ptr<juce::XmlElement> body;
};

class CPKOnLineUserValidation : public CPKOnLineJob
{
public:
    // Without credentials, the stored account is checked (its record is read when the header is built).
    explicit CPKOnLineUserValidation (std::optional<CPKOnLineCredentials> candidate = std::nullopt);
    JobStatus runJob() override;
    const std::optional<CPKOnLineCredentials>& getCandidate() const noexcept { return candidate; }

private:
    std::optional<CPKOnLineCredentials> candidate;
};

class CPKOnLineFavorite : public CPKOnLineJob
{
public:
    explicit CPKOnLineFavorite (const juce::String& itemId);
    JobStatus runJob() override;
    const juce::String& getItemId() const noexcept { return itemId; }

private:
    juce::String itemId;
};
