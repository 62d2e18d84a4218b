/*
 * Builds the exposition text in one UTF-8 buffer. metric() writes the HELP and TYPE lines and
 * remembers the name. Every sample() after it writes one line under that name until the next
 * metric() call.
 */
#include "prometheustext.h"

#include <QLocale>
#include <QStringBuilder>
#include <QStringList>
#include <cmath>

void PrometheusText::metric(const QString &name, const QString &help, const QString &type)
{
    m_name = name;
    m_bytes += (QStringLiteral("# HELP ") % name % QLatin1Char(' ') % helpText(help) % QLatin1Char('\n')
                % QStringLiteral("# TYPE ") % name % QLatin1Char(' ') % type % QLatin1Char('\n'))
                   .toUtf8();
}

void PrometheusText::sample(const Labels &labels, double value)
{
    QStringList pairs;
    for (const auto &[label, text] : labels)
        pairs << label % QStringLiteral("=\"") % labelValue(text) % QLatin1Char('"');
    // An empty label list gives no braces at all, as in "name 42"; one pair gives name{a="b"} 42.
    const QString labelText = pairs.isEmpty() ? QString() : QLatin1Char('{') % pairs.join(QLatin1Char(',')) % QLatin1Char('}');
    m_bytes += (m_name % labelText % QLatin1Char(' ')).toUtf8() + number(value) + '\n';
}

QString PrometheusText::labelValue(const QString &value)
{
    // Label values are escaped as help text is, and then double quotes are escaped; escaping in
    // this order means the backslash added before a quote is never doubled.
    QString escaped = helpText(value);
    return escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
}

QString PrometheusText::helpText(const QString &text)
{
    QString escaped = text;
    // Backslashes go first, so the backslash that the line-feed escape adds is not escaped again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QByteArray PrometheusText::number(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("+Inf") : QByteArrayLiteral("-Inf");
    // Whole numbers of bytes and seconds stay exact up to 2^53; 'g' would switch to an exponent above 1e17.
    if (std::abs(value) < 9007199254740992.0 && value == std::trunc(value))
        return QByteArray::number(qint64(value));
    // Other values print with the fewest digits that read back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}
