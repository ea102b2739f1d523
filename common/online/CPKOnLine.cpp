#include "common/online/CPKOnLine.h"

#include "common/online/CPKPlektraNetAPIParser.h"

CPKOnLine::CPKOnLine (int idle) : idleTimeoutMs (idle) {}

CPKOnLine::~CPKOnLine()
{
    std::deque<std::unique_ptr<CPKOnLineJob>> dropped;
    {
        std::lock_guard<std::mutex> guard (queueLock);
        closing = true;
        dropped.swap (queue);
        pending -= (int) dropped.size();
        if (running != nullptr)
            running->signalJobShouldExit();
    }
    wake.notify_all();
    // The running exchange polls its cancel request every few ten milliseconds, so this is short.
    if (worker.joinable())
        worker.join();
}

void CPKOnLine::enqueue (std::unique_ptr<CPKOnLineJob> job)
{
    job->addListener (this);
    if (credentialSource)
        job->setCredentialSource (credentialSource);
    std::lock_guard<std::mutex> guard (queueLock);
    if (closing)
        return;
    queue.push_back (std::move (job));
    ++pending;
    if (! workerActive)
    {
        // A worker that ended for want of work has left the queue behind for good: joining it is quick.
        if (worker.joinable())
            worker.join();
        workerActive = true;
        worker = std::thread ([this] { work(); });
    }
    wake.notify_one();
}

void CPKOnLine::work()
{
    juce::Thread::setCurrentThreadName ("CPKOnLine");
    std::unique_lock<std::mutex> guard (queueLock);
    for (;;)
    {
        if (closing)
            break;
        if (queue.empty())
        {
            if (! wake.wait_for (guard, std::chrono::milliseconds (idleTimeoutMs), [this] { return closing || ! queue.empty(); }))
                break;
            continue;
        }
        std::unique_ptr<CPKOnLineJob> job = std::move (queue.front());
        queue.pop_front();
        running = job.get();
        guard.unlock();
        job->runJob();
        guard.lock();
        running = nullptr;
        guard.unlock();
        job.reset();
        guard.lock();
        --pending;
    }
    workerActive = false;
}

bool CPKOnLine::hasPendingRequests() const
{
    std::lock_guard<std::mutex> guard (queueLock);
    return pending > 0;
}

bool CPKOnLine::isWorkerRunning() const
{
    std::lock_guard<std::mutex> guard (queueLock);
    return workerActive;
}

void CPKOnLine::requestSearch (const juce::String& text, const juce::Uuid& requestId, const juce::String& searchField)
{
    enqueue (std::make_unique<CPKOnLineSearch> (requestId, text, searchField));
}

void CPKOnLine::requestTopHits (int count, const juce::Uuid& requestId)
{
    enqueue (std::make_unique<CPKOnLineTopHit> (requestId, count));
}

void CPKOnLine::requestFavorite (const juce::String& itemId)
{
    enqueue (std::make_unique<CPKOnLineFavorite> (itemId));
}

void CPKOnLine::requestPost (std::vector<juce::XmlElement*> items)
{
    enqueue (std::make_unique<CPKOnLinePost> (std::move (items)));
}

void CPKOnLine::requestUserValidation (std::optional<CPKOnLineCredentials> candidate)
{
    enqueue (std::make_unique<CPKOnLineUserValidation> (std::move (candidate)));
}

std::unique_ptr<juce::XmlElement> CPKOnLine::makeAnswer (const juce::Uuid& requestId, const juce::XmlElement* reply,
                                                         const juce::String& name, bool withPlace)
{
    auto library = std::make_unique<juce::XmlElement> ("Library");
    library->setAttribute ("Name", name);
    library->setAttribute ("SearchID", requestId.toString());
    if (withPlace)
        library->setAttribute ("Place", "Online");
    if (reply != nullptr)
    {
        const CPKPlektraNetAPIParser parser (reply);
        CPKOnLineItems::appendItems (parser.getSearchItems(), *library);
    }
    return library;
}

int CPKOnLine::uploadStatusOf (const juce::XmlElement* reply)
{
    const CPKPlektraNetAPIParser parser (reply);
    const int status = parser.getPostStatus();
    return status == 0 ? parser.getAuthStatus() : status;
}

void CPKOnLine::deliverAnswer (const juce::Uuid& requestId, std::unique_ptr<juce::XmlElement>& reply,
                               const juce::String& name, bool withPlace)
{
    auto library = makeAnswer (requestId, reply.get(), name, withPlace);
    const bool answered = reply != nullptr;
    reply.reset();
    callListeners ([&] (CPKOnLineListener& l) { l.onlineResultsReady (requestId, library, answered); });
}

void CPKOnLine::searchFinished (const juce::Uuid& requestId, juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>& reply,
                                const juce::String& text)
{
    deliverAnswer (requestId, reply, text, true);
}

void CPKOnLine::topHitsFinished (const juce::Uuid& requestId, juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>& reply,
                                 const juce::String& text)
{
    deliverAnswer (requestId, reply, text, false);
}

void CPKOnLine::postFinished (juce::ThreadPoolJob*, std::unique_ptr<juce::XmlElement>& reply)
{
    const int status = uploadStatusOf (reply.get());
    reply.reset();
    callListeners ([&] (CPKOnLineListener& l) { l.onlineUploadFinished (status); });
}

void CPKOnLine::validationFinished (juce::ThreadPoolJob* job, std::unique_ptr<juce::XmlElement>& reply)
{
    const int status = CPKPlektraNetAPIParser (reply.get()).getAuthStatus();
    reply.reset();
    const auto* validation = dynamic_cast<CPKOnLineUserValidation*> (job);
    const auto* candidate = validation != nullptr && validation->getCandidate() ? &*validation->getCandidate() : nullptr;
    callListeners ([&] (CPKOnLineListener& l) { l.userValidationFinished (status, candidate); });
}
