/*
 * Finds the window module, loads it with dlopen and hands the program's arguments to its exported
 * entry. moduleCandidates gives the paths in order: beside the running executable as
 * /proc/self/exe resolves it, then the build's module folder if one was compiled in. run tries
 * each path in turn and collects every dlerror text, so a total failure reports all of them at
 * once. isInstalled only checks that one of the same paths exists.
 */
#include "windowmodule.h"

#include "console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <dlfcn.h>

namespace windowmodule {

namespace {

using WindowMain = int (*)(int, char **);

const QString moduleName = QStringLiteral("libplattwart_window.so");
constexpr const char *entryName = "plattwart_window_main";

// Beside the program first, then, in a build with the tests, where the build put the module.
QStringList moduleCandidates()
{
    // symLinkTarget gives an empty string when the link cannot be read, and then only the build
    // folder is tried.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QStringList candidates;
    if (!program.isEmpty())
        candidates << QFileInfo(program).dir().filePath(moduleName);
#ifdef PLATTWART_WINDOW_MODULE_DIR
    candidates << QDir(QStringLiteral(PLATTWART_WINDOW_MODULE_DIR)).filePath(moduleName);
#endif
    return candidates;
}

int failed(const QString &what, const QString &reason)
{
    console::writeErrorLine(QStringLiteral("plattwart: %1: %2").arg(what, reason));
    return 1;
}

} // namespace

int run(int argc, char **argv)
{
    QStringList reasons;
    void *module = nullptr;
    for (const QString &candidate : moduleCandidates()) {
        // The module stays loaded until the process ends: Qt's objects outlive the window's function.
        module = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (module)
            break;
        // dlerror is read right after the failed call, because the next dlopen would replace its
        // text.
        reasons << QString::fromLocal8Bit(dlerror());
    }
    if (!module)
        return failed(QStringLiteral("Das Fenstermodul kann nicht geladen werden (für das Fenster das Paket "
                                     "plattwart-viewer installieren: apt-get install plattwart-viewer)"),
                      reasons.join(QStringLiteral("; ")));
    // With RTLD_NOW, dlopen has already resolved the module's undefined symbols, so a null result
    // here means that the entry itself is not exported.
    const auto windowMain = reinterpret_cast<WindowMain>(dlsym(module, entryName));
    if (!windowMain)
        return failed(QStringLiteral("Das Fenstermodul ist unvollständig"), QString::fromLocal8Bit(dlerror()));
    return windowMain(argc, argv);
}

bool isInstalled()
{
    const QStringList candidates = moduleCandidates();
    return std::any_of(candidates.cbegin(), candidates.cend(), [](const QString &path) { return QFile::exists(path); });
}

} // namespace windowmodule
