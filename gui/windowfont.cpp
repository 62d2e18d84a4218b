/*
 * Builds the windows' font from a list of families, each tried in turn, at a fixed pixel size.
 */
#include "windowfont.h"

#include <QStringList>

namespace windowfont {

QFont designFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
    font.setPixelSize(11);
    return font;
}

} // namespace windowfont
