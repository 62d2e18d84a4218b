#include "display.h"

#include <windows.h>

namespace display {

namespace {

// A service, or a scheduled task run whether a user is logged on or not, lives on a window station that
// nobody sees; only the interactive one, WinSta0, shows windows.
bool onVisibleWindowStation()
{
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    return station && GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr)
        && (flags.dwFlags & WSF_VISIBLE);
}

// The desktop that takes the user's input; none while the session has no screen of its own.
bool inputDesktopOpens()
{
    HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (!desktop)
        return false;
    CloseDesktop(desktop);
    return true;
}

} // namespace

QString unavailableReason()
{
    return QStringLiteral("die Sitzung hat keinen sichtbaren Desktop");
}

bool isAvailable()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen == "offscreen" || chosen == "minimal")
        return true;
    return onVisibleWindowStation() && inputDesktopOpens();
}

} // namespace display
