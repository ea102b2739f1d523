#pragma once

#include "common/online/CPKOnLineJobs.h"
#include "marlow_juce/common/CMBXListenerOwner.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What the dispatcher passes on to its owner, on its worker thread.
class CPKOnLineListener
{
public:
    virtual ~CPKOnLineListener() = default;
    // A "Library" element with the found items (each "Place" "Online"); `answered` is false when the
    // service gave no usable reply, and the element then has no items. A listener that keeps the
    // element takes it (release the pointer).
    virtual void onlineResultsReady (const juce::Uuid& /*requestId*/, std::unique_ptr<juce::XmlElement>& /*library*/,
                                     bool /*answered*/) {}
    // 201 accepted, 400 bad request, 401 unauthorised, 403 no usable reply, or what the service sent.
    virtual void onlineUploadFinished (int /*status*/) {}
    // The "auth" status (403 without a usable reply). `candidate` is the account that was checked when
    // the request named one, null when the stored account was checked.
    virtual void userValidationFinished (int /*status*/, const CPKOnLineCredentials* /*candidate*/) {}
};

// The request dispatcher: runs its owner's requests one after another on one worker thread, which
// starts with the first request and ends after a spell without work, and turns each reply into what
// the owner needs. Every request but a favourite is answered exactly once, in request order, while
// the dispatcher lives. Destruction drops queued requests, cancels the running exchange and waits
// for it, so no job reports to a freed dispatcher.
class CPKOnLine : public CMBXListenerOwner<CPKOnLineListener>, public CPKOnLineCommandListener
{
public:
    static constexpr int defaultIdleTimeoutMs = 5000;

    explicit CPKOnLine (int idleTimeoutMs = defaultIdleTimeoutMs);
    ~CPKOnLine() override;

    CMBXCriticalSection& getLock() override { return lock; }

    // [any] Each returns at once.
    void requestSearch (const juce::String& text, const juce::Uuid& requestId, const juce::String& searchField);
    void requestTopHits (int count, const juce::Uuid& requestId);
    void requestFavorite (const juce::String& itemId);
    void requestPost (std::vector<juce::XmlElement*> items);
    void requestUserValidation (std::optional<CPKOnLineCredentials> candidate = std::nullopt);

    // [before the first request] Where authenticated requests take the account from.
    void setCredentialSource (CPKOnLineJob::CredentialSource source) { credentialSource = std::move (source); }

    // [any] Whether a request is queued or running.
    bool hasPendingRequests() const;
    // [any] Whether the worker thread exists now.
    bool isWorkerRunning() const;

    // The answer element of a search or top-hit reply (null reply: no items).
    static std::unique_ptr<juce::XmlElement> makeAnswer (const juce::Uuid& requestId, const juce::XmlElement* reply,
                                                         const juce::String& name, bool withPlace);
    // The status of a post reply: the post section's, or the auth section's when that is 0.
    static int uploadStatusOf (const juce::XmlElement* reply);

    // Job reports, on the worker thread.
    void searchFinished (const juce::Uuid&, juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>&,
                         const juce::String&) override;
    void postFinished (juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>&) override;
    void topHitsFinished (const juce::Uuid&, juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>&,
                          const juce::String&) override;
    void validationFinished (juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>&) override;

private:
    void enqueue (std::unique_ptr<CPKOnLineJob> job);
    void deliverAnswer (const juce::Uuid& requestId, std::unique_ptr<juce::XmlElement>& reply, const juce::String& name,
                        bool withPlace);
    void work();

    CMBXCriticalSection lock;
    const int idleTimeoutMs;
    CPKOnLineJob::CredentialSource credentialSource;

    mutable std::mutex queueLock;
    std::condition_variable wake;
    std::deque<std::unique_ptr<CPKOnLineJob>> queue;
    CPKOnLineJob* running = nullptr;
    int pending = 0;
    bool closing = false;
    bool workerActive = false;
    std::thread worker;
};
