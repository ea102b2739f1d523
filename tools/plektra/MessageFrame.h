#pragma once

#include <string>

// The frame the starter and the setup notice share: the user's language, and one message box
// (standard error where there is no display).
namespace plektra::tools::applauncher
{
// The user's locale name from LC_ALL, LC_MESSAGES or LANG; empty when none is set.
std::string userLocale();

enum class Icon
{
    information,
    error
};
// Waits until the user has closed the box.
void tell (const std::string& caption, const std::string& text, Icon icon);
} // namespace plektra::tools::applauncher
