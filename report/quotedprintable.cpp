#include "quotedprintable.h"

#include <QList>

namespace quotedprintable {

namespace {

constexpr int maxLineLength = 76;

// Whether a byte may stand for itself: printable ASCII except '=', and blanks inside a line. A '.' or 'F'
// opening a line is encoded too, so that no relay sees a line "." or mangles "From ".
bool isLiteral(char byte, bool atLineStart, bool atLineEnd)
{
    if (byte == ' ' || byte == '\t')
        return !atLineEnd;
    if (atLineStart && (byte == '.' || byte == 'F'))
        return false;
    return byte >= 33 && byte <= 126 && byte != '=';
}

QByteArray encodedByte(char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    const char encoded[] = {'=', digits[value >> 4], digits[value & 0x0F]};
    return QByteArray(encoded, sizeof encoded);
}

void encodeLine(QByteArrayView line, QByteArray &out)
{
    int length = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool atLineEnd = i + 1 == line.size();
        const QByteArray piece = isLiteral(line[i], length == 0, atLineEnd) ? QByteArray(1, line[i])
                                                                             : encodedByte(line[i]);
        // The last piece of a line may use the 76th column; any other leaves room for the soft break.
        const int room = atLineEnd ? maxLineLength : maxLineLength - 1;
        if (length + piece.size() > room) {
            out += "=\n";
            length = 0;
            if (piece.size() == 1 && !isLiteral(line[i], true, atLineEnd)) {
                out += encodedByte(line[i]);
                length = 3;
                continue;
            }
        }
        out += piece;
        length += int(piece.size());
    }
}

} // namespace

QByteArray encode(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView line(lines[i]);
        if (line.endsWith('\r'))
            line.chop(1);
        encodeLine(line, out);
        if (i + 1 < lines.size())
            out += '\n';
    }
    return out;
}

} // namespace quotedprintable
