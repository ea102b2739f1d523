#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <atomic>

class CAccountValidator;

class CAccountValidatorListener
{
public:
    virtual ~CAccountValidatorListener() = default;
    virtual void validationChanged (CAccountValidator*, int /*status*/) {}
};

// Whether the stored online account is a valid login (status 202) and its user name.
class CAccountValidator : public CMBXListenerOwner<CAccountValidatorListener>
{
public:
    static constexpr int statusValid = 202;
    static constexpr int statusUnauthorised = 401;

    CMBXCriticalSection& getLock() override { return lock; }

    // [message] With a stored user name and credential, starts the online check in the background;
    // otherwise the status becomes 401. Until the online client exists no check can run, so a
    // stored account is not taken as valid either.
    void revalidate();
    bool isValid() const noexcept { return status.load() == statusValid; }
    int getStatus() const noexcept { return status.load(); }
    juce::String getUserName() const;

protected:
    void setStatus (int newStatus);

private:
    CMBXCriticalSection lock;
    std::atomic<int> status { statusUnauthorised };
};

// The program's one account validator.
class CPKAccountValidator : public CMBXSingleton<CPKAccountValidator>, public CAccountValidator
{
public:
    CPKAccountValidator() = default;
};
