#include "windowmodule.h"

#include "console.h"

#include <QString>

#include <dlfcn.h>

namespace windowmodule {

namespace {

using WindowMain = int (*)(int, char **);

// Called from the program itself, dlopen searches the program's run path ($ORIGIN and the build tree).
constexpr const char *moduleName = "libplattwart_window.so";
constexpr const char *entryName = "plattwart_window_main";

int failed(const QString &what)
{
    const char *reason = dlerror();
    console::writeErrorLine(QStringLiteral("plattwart: %1: %2").arg(what, QString::fromLocal8Bit(reason ? reason : "")));
    return 1;
}

} // namespace

int run(int argc, char **argv)
{
    // The module stays loaded until the process ends: Qt's objects outlive the window's function.
    void *module = dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return failed(QStringLiteral("Das Fenstermodul kann nicht geladen werden"));
    const auto windowMain = reinterpret_cast<WindowMain>(dlsym(module, entryName));
    if (!windowMain)
        return failed(QStringLiteral("Das Fenstermodul ist unvollständig"));
    return windowMain(argc, argv);
}

} // namespace windowmodule
