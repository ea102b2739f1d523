#include "common/online/CPKAccountValidator.h"

#include "common/app/CPKPreferences.h"
#include "common/online/CPKAccountRecord.h"

#include <juce_events/juce_events.h>

CPKAccountValidator::CPKAccountValidator() : CPKAccountValidator (plektra::platform::ProtectedStorage()) {}

CPKAccountValidator::CPKAccountValidator (plektra::platform::ProtectedStorage s) : storage (std::move (s))
{
    dispatcher = std::make_unique<CPKOnLine>();
    dispatcher->addListener (this);
    dispatcher->setCredentialSource ([this] { return CPKOnLineCredentials { getUserName(), getStoredPassword() }; });
}

CPKAccountValidator::~CPKAccountValidator()
{
    alive->store (false);
    dispatcher->removeListener (this);
    dispatcher.reset();
}

bool CPKAccountValidator::isAcceptableUserName (const juce::String& userName)
{
    if (userName.isEmpty())
        return false;
    for (auto p = userName.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

juce::String CPKAccountValidator::getUserName() const
{
    CMBXScopedLock guard (lock);
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr ? CPKAccountRecord::readUserName (*prefs) : juce::String();
}

juce::String CPKAccountValidator::getStoredPassword() const
{
    CMBXScopedLock guard (lock);
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr ? CPKAccountRecord::readDigest (*prefs, storage) : juce::String();
}

bool CPKAccountValidator::storeAccountRecord (const juce::String& userName, const juce::String& digest)
{
    CMBXScopedLock guard (lock);
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr && CPKAccountRecord::store (*prefs, userName, digest, storage);
}

void CPKAccountValidator::removeAccountRecord()
{
    CMBXScopedLock guard (lock);
    if (auto* prefs = CPKPreferences::instance())
        CPKAccountRecord::remove (*prefs, storage);
}

void CPKAccountValidator::protectStoredDigest()
{
    CMBXScopedLock guard (lock);
    if (auto* prefs = CPKPreferences::instance())
        CPKAccountRecord::protectClearDigest (*prefs, storage);
}

void CPKAccountValidator::answerLater (std::function<void (int)> done, int result)
{
    if (! done)
        return;
    juce::MessageManager::callAsync ([token = alive, done = std::move (done), result] {
        if (token->load())
            done (result);
    });
}

void CPKAccountValidator::validate (const juce::String& userName, const juce::String& password,
                                    std::function<void (int status)> done)
{
    if (! isAcceptableUserName (userName) || password.isEmpty())
    {
        answerLater (std::move (done), statusUnauthorised);
        return;
    }
    CPKOnLineCredentials candidate { userName, {}, password, 0 };
    {
        std::lock_guard<std::mutex> guard (loginLock);
        candidate.attempt = ++loginAttempt;
        loginDone = std::move (done);
    }
    dispatcher->requestUserValidation (std::move (candidate));
}

void CPKAccountValidator::revalidate()
{
    protectStoredDigest();
    const auto name = getUserName();
    const auto digest = getStoredPassword();
    if (isAcceptableUserName (name) && digest.isNotEmpty())
        dispatcher->requestUserValidation();
    else
        status.store (statusUnauthorised);
}

void CPKAccountValidator::notifyListeners()
{
    callListeners ([this] (CAccountValidatorListener& l) { l.accountValidationChanged (this); });
}

void CPKAccountValidator::userValidationFinished (int result, const CPKOnLineCredentials* candidate)
{
    if (candidate == nullptr)
    {
        // A stored account that the service refuses or does not answer for stays stored: it is
        // tried again at the next start.
        status.store (result);
        notifyListeners();
        return;
    }
    juce::MessageManager::callAsync ([this, token = alive, result, account = *candidate] {
        if (token->load())
            finishLogin (result, account);
    });
}

void CPKAccountValidator::finishLogin (int result, const CPKOnLineCredentials& candidate)
{
    std::function<void (int)> done;
    {
        std::lock_guard<std::mutex> guard (loginLock);
        // A newer login replaced this one; its own answer is on its way.
        if (candidate.attempt != loginAttempt)
            return;
        done = std::move (loginDone);
        loginDone = nullptr;
    }
    if (result == statusValid)
    {
        if (storeAccountRecord (candidate.userName, candidate.digest))
        {
            status.store (statusValid);
            notifyListeners();
        }
        else
        {
            // Accepted, but it cannot be kept protected: the previous account stays.
            result = statusNoReply;
        }
    }
    if (done)
        done (result);
}
