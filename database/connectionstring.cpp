/*
 * Reads, edits, writes back and masks ADO-style connection strings. The scanner split cuts text
 * into Segments and hands each value after '=' to readValue, which uses readQuoted for quoted
 * values. In Strict mode any malformed part throws a DatabaseError from formatError; in Lenient
 * mode scanning goes on, so that redacted can mask even broken text. ConnectionString keeps the
 * pairs in written order, duplicates included, and compares keys only through normalizedKey.
 */
#include "connectionstring.h"

#include "plattwarterror.h"

namespace {

const QString hiddenValue = QStringLiteral("***");

// One ';'-separated part of a connection string as written.
struct Segment
{
    QString key;
    QString value;
    QString raw;            // the part as written, trimmed
    // Whether the key was followed by '='; redacted uses it to tell a setting from a stray
    // fragment.
    bool hasEquals = false;
};

enum class Strictness { Strict, Lenient };

// The detail names only what is wrong, never the string's text, since that may hold a password.
DatabaseError formatError(const QString &detail)
{
    return DatabaseError(QStringLiteral("Die Verbindungszeichenfolge ist ungültig: %1").arg(detail));
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

void skipBlanks(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

// Reads a quoted value starting at the opening quote; pos ends behind the closing quote.
// Returns false when the quote is never closed (the value then runs to the end).
bool readQuoted(const QString &text, qsizetype &pos, QString &value)
{
    // pos must point at a quote, and only the same kind closes it, so inside '…' a double quote is
    // plain text. Example: "a""b" reads as a"b.
    const QChar quote = text.at(pos++);
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c != quote) {
            value += c;
        } else if (pos < text.size() && text.at(pos) == quote) {
            value += quote;     // a doubled quote stands for the quote itself
            ++pos;
        } else {
            return true;
        }
    }
    return false;
}

// Reads the value behind '=' up to the ';' that ends the pair; pos ends behind that ';'.
QString readValue(const QString &text, qsizetype &pos, Strictness strictness)
{
    skipBlanks(text, pos);
    // Unquoted: the value is the trimmed text up to the next ';', and any quotes inside it are
    // kept as written.
    if (pos >= text.size() || !isQuote(text.at(pos))) {
        qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        if (end < 0)
            end = text.size();
        const QString value = text.mid(pos, end - pos).trimmed();
        pos = end + 1;
        return value;
    }
    QString value;
    if (!readQuoted(text, pos, value) && strictness == Strictness::Strict)
        throw formatError(QStringLiteral("Ein Anführungszeichen wird nicht geschlossen."));
    skipBlanks(text, pos);
    // Lenient mode keeps text after the closing quote: "ab" cd;x=1 gives the value abcd, and
    // scanning goes on at x=1.
    if (pos < text.size() && text.at(pos) != QLatin1Char(';')) {
        if (strictness == Strictness::Strict)
            throw formatError(QStringLiteral("Nach einem schließenden Anführungszeichen folgt weiterer Text."));
        qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        if (end < 0)
            end = text.size();
        value += text.mid(pos, end - pos);
        pos = end;
    }
    ++pos;
    return value;
}

QList<Segment> split(const QString &text, Strictness strictness)
{
    QList<Segment> segments;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = pos;
        // The key stops at the first '=' or ';', so '=' may appear inside a value but never inside
        // a key.
        while (pos < text.size() && text.at(pos) != QLatin1Char('=') && text.at(pos) != QLatin1Char(';'))
            ++pos;
        Segment segment;
        segment.key = text.mid(start, pos - start).trimmed();
        if (pos < text.size() && text.at(pos) == QLatin1Char('=')) {
            if (segment.key.isEmpty() && strictness == Strictness::Strict)
                throw formatError(QStringLiteral("Vor einem „=“ fehlt der Name der Angabe."));
            segment.hasEquals = true;
            ++pos;
            segment.value = readValue(text, pos, strictness);
        } else {
            // A part without '=' only steps over its ';'. In Lenient mode a non-empty one is kept
            // as a Segment with hasEquals false, for redacted.
            ++pos;
            if (segment.key.isEmpty())
                continue;   // empty parts (";;", a trailing ';') are allowed
            if (strictness == Strictness::Strict)
                throw formatError(QStringLiteral("Jede Angabe muss die Form Schlüssel=Wert haben."));
        }
        // raw runs from the part's start through its ';', trimmed and without that ';', so
        // "Host=a;" gives Host=a. qMin guards the pos that readValue can leave one past the end.
        segment.raw = text.mid(start, qMin(pos, text.size()) - start).trimmed();
        if (segment.raw.endsWith(QLatin1Char(';')))
            segment.raw.chop(1);
        segments.append(segment);
    }
    return segments;
}

// An unquoted read would cut at ';' or a quote and trim edge blanks, so " x" must be written
// quoted to come back as " x".
bool needsQuotes(const QString &value)
{
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\'')) || value != value.trimmed();
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString result;
    for (const Segment &segment : split(text, Strictness::Strict))
        result.m_pairs.append({segment.key, segment.value});
    return result;
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &pair : m_pairs) {
        if (sameKey(pair.first, key))
            return true;
    }
    return false;
}

// Searches from the end, so of Pwd=a;PWD=b the value b counts.
QString ConnectionString::value(const QString &key) const
{
    for (auto it = m_pairs.crbegin(); it != m_pairs.crend(); ++it) {
        if (sameKey(it->first, key))
            return it->second;
    }
    return {};
}

void ConnectionString::setValue(const QString &key, const QString &value)
{
    for (auto &pair : m_pairs) {
        if (sameKey(pair.first, key)) {
            pair.second = value;
            return;
        }
    }
    m_pairs.append({key, value});
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &[key, value] : m_pairs) {
        // Only '"' is doubled because the value is always wrapped in double quotes; a single quote
        // inside needs nothing.
        if (needsQuotes(value)) {
            QString quoted = value;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts.append(key + QStringLiteral("=\"") + quoted + QLatin1Char('"'));
        } else {
            parts.append(key + QLatin1Char('=') + value);
        }
    }
    return parts.join(QLatin1Char(';'));
}

QString ConnectionString::hideSecrets(const QString &message) const
{
    QString result = message;
    for (const auto &[key, value] : m_pairs) {
        // A plain substring replace of each non-empty secret value anywhere in message: with
        // Password=geheim, "user x, geheim" becomes "user x, ***".
        if (isSecretKey(key) && !value.isEmpty())
            result.replace(value, hiddenValue);
    }
    return result;
}

QString ConnectionString::redacted(const QString &text)
{
    QStringList parts;
    bool afterSecret = false;
    // Lenient scanning never throws. Example: Host=db;Password=ab;cd;Port=5 gives
    // Host=db;Password=***;Port=5, and the fragment cd is dropped.
    for (const Segment &segment : split(text, Strictness::Lenient)) {
        if (segment.hasEquals) {
            afterSecret = isSecretKey(segment.key);
            parts.append(afterSecret ? segment.key + QLatin1Char('=') + hiddenValue : segment.raw);
        } else if (!afterSecret) {
            parts.append(segment.raw);
        }
        // A part without '=' behind a password is most likely the rest of an unquoted password.
    }
    return parts.join(QLatin1Char(';'));
}

bool ConnectionString::isSecretKey(const QString &key)
{
    const QString k = normalizedKey(key);
    return k == QLatin1String("password") || k == QLatin1String("pwd") || k == QLatin1String("sslpassword");
}

QString ConnectionString::normalizedKey(const QString &key)
{
    QString k = key.toCaseFolded();
    k.removeIf([](QChar c) { return c.isSpace() || c == QLatin1Char('_'); });
    return k;
}

bool ConnectionString::sameKey(const QString &a, const QString &b)
{
    return normalizedKey(a) == normalizedKey(b);
}
