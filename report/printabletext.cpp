/*
 * Replaces each character in Qt's control category with a blank, so the text keeps its length.
 */
#include "printabletext.h"

#include <algorithm>

namespace printabletext {

QString of(QString text)
{
    std::replace_if(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; },
                    QLatin1Char(' '));
    return text;
}

} // namespace printabletext
