#include "common/online/CPKAccountValidator.h"

#include "common/app/CPKPreferences.h"

juce::String CAccountValidator::getUserName() const
{
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr ? prefs->getStringValue ("UserInfo", "Settings", "UserName", {}) : juce::String();
}

void CAccountValidator::revalidate()
{
    auto* prefs = CPKPreferences::instance();
    const bool stored = prefs != nullptr && getUserName().isNotEmpty()
                        && prefs->getStringValue ("UserInfo", "Settings", "Password", {}).isNotEmpty();
    juce::ignoreUnused (stored);
    setStatus (statusUnauthorised);
}

void CAccountValidator::setStatus (int newStatus)
{
    status.store (newStatus);
    callListeners ([&] (CAccountValidatorListener& l) { l.validationChanged (this, newStatus); });
}
