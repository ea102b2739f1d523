// SetupNotice: a step of an installation sequence, just before the score viewer's installer, which
// may take a while to show anything. It says so in the user's language, waits for OK and ends.
#include "tools/plektra/AppLauncher.h"
#include "tools/plektra/MessageFrame.h"

using namespace plektra::tools::applauncher;

int main()
{
    const auto locale = userLocale();
    tell (captionText (locale), setupNoticeText (locale), Icon::information);
    return 0;
}
