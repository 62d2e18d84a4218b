#include "drivepictures.h"

#include "console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace drivepictures {

namespace {

using PaintDrive = void (*)(const DriveDays &, const Forecast &, const QDate &, Picture &);

const QString moduleName = QStringLiteral("libplattwart_diagramme.so");
constexpr const char *entryName = "plattwart_paint_drive";

// Beside the program first, then, in a build with the tests, where the build put the module.
QStringList moduleCandidates()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QStringList candidates;
    if (!program.isEmpty())
        candidates << QFileInfo(program).dir().filePath(moduleName);
#ifdef PLATTWART_PICTURE_MODULE_DIR
    candidates << QDir(QStringLiteral(PLATTWART_PICTURE_MODULE_DIR)).filePath(moduleName);
#endif
    return candidates;
}

// The module's entry, or nullptr with the reason on standard error.
PaintDrive loadPainter()
{
    QStringList reasons;
    for (const QString &candidate : moduleCandidates()) {
        // The module stays loaded until the process ends.
        if (void *module = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL)) {
            if (void *entry = dlsym(module, entryName))
                return reinterpret_cast<PaintDrive>(entry);
        }
        reasons << QString::fromLocal8Bit(dlerror());
    }
    console::writeErrorLine(QStringLiteral("plattwart-report: Der Bericht bleibt ohne Diagramme, das Diagrammmodul "
                                           "fehlt (Paket plattwart-viewer installieren): %1")
                                .arg(reasons.join(QStringLiteral("; "))));
    return nullptr;
}

} // namespace

std::optional<Picture> paint(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay)
{
    static const PaintDrive painter = loadPainter();
    if (!painter)
        return std::nullopt;
    Picture picture;
    painter(days, forecast, referenceDay, picture);
    return picture;
}

} // namespace drivepictures
