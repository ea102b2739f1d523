#pragma once

#include "common/online/CPKOnLine.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"
#include "platform/ProtectedStorage.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class CAccountValidator;

class CAccountValidatorListener
{
public:
    virtual ~CAccountValidatorListener() = default;
    // On the validator's worker thread after a background check, on the message thread after a
    // login; a listener that touches the GUI posts itself a message.
    virtual void accountValidationChanged (CAccountValidator*) {}
};

// Whether the stored online account is a valid login, and under which name.
class CAccountValidator : public CMBXListenerOwner<CAccountValidatorListener>
{
public:
    static constexpr int statusValid = 202;
    static constexpr int statusUnauthorised = 401;
    static constexpr int statusNoReply = 403;

    // [any]
    virtual bool isValid() const = 0;
    // [message] Checks an account with the service without waiting for it: the check runs on the
    // validator's worker and `done` gets its status on the message thread. Only an account the
    // service accepts (202) replaces the stored one; a refused or unanswered login keeps it.
    virtual void validate (const juce::String& userName, const juce::String& password,
                           std::function<void (int status)> done) = 0;
    // [any]
    virtual juce::String getUserName() const = 0;
    // [message] Checks the stored account in the background; 401 at once when there is none.
    virtual void revalidate() = 0;
};

// The program's account validator. It keeps the account record (user name and protected password
// digest) in the preferences and checks it through a request dispatcher of its own.
class CPKAccountValidator : public CAccountValidator,
                            public CMBXSingleton<CPKAccountValidator>,
                            public CPKOnLineListener
{
public:
    CPKAccountValidator();
    // A validator whose record is protected by `storage` (tests: another key file).
    explicit CPKAccountValidator (plektra::platform::ProtectedStorage storage);
    ~CPKAccountValidator() override;

    CMBXCriticalSection& getLock() override { return lock; }

    bool isValid() const override { return status.load() == statusValid; }
    void validate (const juce::String& userName, const juce::String& password,
                   std::function<void (int status)> done) override;
    juce::String getUserName() const override;
    void revalidate() override;

    // [any] The last status: 202 valid, 401 none or refused, 403 no usable reply, or what the service sent.
    int getStatus() const noexcept { return status.load(); }
    // [any] The stored digest in the clear (40 hexadecimal digits); empty when none can be read.
    juce::String getStoredPassword() const;

    // [message] The record itself.
    bool storeAccountRecord (const juce::String& userName, const juce::String& digest);
    void removeAccountRecord();
    void protectStoredDigest();

    // A user name the service can be asked about: not empty, and no control character (which would
    // break the header line that carries it).
    static bool isAcceptableUserName (const juce::String& userName);

    // [worker]
    void userValidationFinished (int status, const CPKOnLineCredentials* candidate) override;

    CPKOnLine& getDispatcher() noexcept { return *dispatcher; }

private:
    void finishLogin (int result, const CPKOnLineCredentials& candidate);
    void answerLater (std::function<void (int)> done, int result);
    void notifyListeners();

    mutable CMBXCriticalSection lock;
    std::atomic<int> status { statusUnauthorised };
    plektra::platform::ProtectedStorage storage;

    // The login in progress: only the newest one answers.
    std::mutex loginLock;
    std::function<void (int)> loginDone;
    juce::uint32 loginAttempt = 0;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    std::unique_ptr<CPKOnLine> dispatcher;
};
