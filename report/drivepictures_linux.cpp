/*
 * Finds the picture module on first use, beside the running program and then in the build's module
 * directory, and keeps its two entry points for the rest of the process. application() and paint()
 * share that one load, and fall back to a QCoreApplication or to no picture where no candidate
 * gives both entry points.
 */
#include "drivepictures.h"

#include "console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <utility>

#include <dlfcn.h>

namespace drivepictures {

namespace {

using MakeApplication = QCoreApplication *(*)(int &, char **);
using PaintDrive = void (*)(const DriveDays &, const Forecast &, const QDate &, Picture &);

const QString moduleName = QStringLiteral("libplattwart_diagramme.so");

// Beside the program first, then, in a build with the tests, where the build put the module.
QStringList moduleCandidates()
{
    // The resolved path of the running program. Where it cannot be read the string is empty, and
    // only the build directory, if compiled in, is tried.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QStringList candidates;
    if (!program.isEmpty())
        candidates << QFileInfo(program).dir().filePath(moduleName);
#ifdef PLATTWART_PICTURE_MODULE_DIR
    candidates << QDir(QStringLiteral(PLATTWART_PICTURE_MODULE_DIR)).filePath(moduleName);
#endif
    return candidates;
}

// The module, loaded once and kept until the process ends, or why it could not be loaded.
struct Module
{
    MakeApplication makeApplication = nullptr;
    PaintDrive paintDrive = nullptr;
    QStringList reasons;
};

Module load()
{
    Module module;
    for (const QString &candidate : moduleCandidates()) {
        // RTLD_NOW resolves every symbol at once, so a module whose libraries are missing fails
        // here instead of during painting.
        if (void *handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL)) {
            module.makeApplication = reinterpret_cast<MakeApplication>(dlsym(handle, "plattwart_picture_application"));
            module.paintDrive = reinterpret_cast<PaintDrive>(dlsym(handle, "plattwart_paint_drive"));
            if (module.makeApplication && module.paintDrive)
                return module;
        }
        module.reasons << QString::fromLocal8Bit(dlerror());
    }
    // A candidate that gave only one of the two entry points must not count as a module, so both
    // are cleared.
    module.makeApplication = nullptr;
    module.paintDrive = nullptr;
    return module;
}

const Module &module()
{
    // Loaded once, on the first call from either function, and never unloaded.
    static const Module loaded = load();
    return loaded;
}

} // namespace

std::unique_ptr<QCoreApplication> application(int &argc, char **argv)
{
    if (const MakeApplication make = module().makeApplication)
        return std::unique_ptr<QCoreApplication>(make(argc, argv));
    return std::make_unique<QCoreApplication>(argc, argv);
}

std::optional<Picture> paint(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay)
{
    const PaintDrive painter = module().paintDrive;
    static bool told = false;
    if (!painter) {
        if (!std::exchange(told, true)) {
            console::writeErrorLine(QStringLiteral("plattwart-report: Der Bericht bleibt ohne Diagramme, das "
                                                   "Diagrammmodul fehlt (Paket plattwart-viewer installieren): %1")
                                        .arg(module().reasons.join(QStringLiteral("; "))));
        }
        return std::nullopt;
    }
    Picture picture;
    painter(days, forecast, referenceDay, picture);
    return picture;
}

} // namespace drivepictures
