#include "daytext.h"

#include "tools.h"

#include <QStringBuilder>

namespace daytext {

QString date(const QDate &date)
{
    return date.isValid() ? tools::shortDateText(date) : QString();
}

QString time(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString();
}

QString megabytes(const Megabytes &megabytes, const QLocale &locale)
{
    return megabytes ? locale.toString(*megabytes) % QStringLiteral(" MB") : QString();
}

QString percent(const std::optional<double> &percent, const QLocale &locale)
{
    return percent ? locale.toString(*percent, 'f', 2) % QStringLiteral(" %") : QString();
}

QString days(const std::optional<int> &days, const QLocale &locale)
{
    return days ? locale.toString(*days) : QString();
}

} // namespace daytext
