/*
 * Loads the window module from the folder of the running executable with LoadLibraryExW and calls
 * its exported entry with the program's arguments. The file name comes from the build's
 * PLATTWART_WINDOW_MODULE_NAME, and both isInstalled and run go through modulePath, so they look
 * at the same file. A failure to load the module or to find its entry goes to standard error with
 * the system's message and error code, and gives status 1.
 */
#include "windowmodule.h"

#include "console.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <iterator>

#include <windows.h>

namespace windowmodule {

namespace {

using WindowMain = int (*)(int, char **);

constexpr const char *entryName = "plattwart_window_main";

// The module beside the program, whatever the current folder.
QString modulePath()
{
    // The buffer holds four times MAX_PATH. Only the characters that GetModuleFileNameW reports as
    // copied are converted, so the zeros after them are never read.
    wchar_t program[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    const QString folder = QFileInfo(QString::fromWCharArray(program, int(length))).absolutePath();
    return QDir(folder).filePath(QStringLiteral(PLATTWART_WINDOW_MODULE_NAME));
}

// The system's text for the last error of this thread.
QString lastErrorText()
{
    // The code is read first, before any other call can overwrite the thread's last error.
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer
    // through the address passed in, which explains the cast. LocalFree releases that buffer
    // afterwards.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QString();
    LocalFree(text);
    return QStringLiteral("%1 (Fehler %2)").arg(message).arg(code);
}

int failed(const QString &what, const QString &reason)
{
    console::writeErrorLine(QStringLiteral("plattwart: %1: %2").arg(what, reason));
    return 1;
}

} // namespace

int run(int argc, char **argv)
{
    const QString path = QDir::toNativeSeparators(modulePath());
    // The module stays loaded until the process ends: Qt's objects outlive the window's function.
    HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t *>(path.utf16()), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        return failed(QStringLiteral("Das Fenstermodul „%1“ kann nicht geladen werden").arg(path),
                      lastErrorText());
    }
    const auto windowMain = reinterpret_cast<WindowMain>(reinterpret_cast<void *>(GetProcAddress(module, entryName)));
    if (!windowMain)
        return failed(QStringLiteral("Das Fenstermodul ist unvollständig"), lastErrorText());
    return windowMain(argc, argv);
}

bool isInstalled()
{
    return QFileInfo::exists(modulePath());
}

} // namespace windowmodule
