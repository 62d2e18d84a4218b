/*
 * Builds the morning report either as a MIME mail or as a single HTML page. The constructor paints
 * the charts once; message() and page() share those pictures and differ only in how the HTML
 * refers to them: "cid:" links to PNG parts in the mail, "data:" URLs in the page. The mail is
 * multipart/alternative: a plain text part and a multipart/related part that holds the HTML and
 * its PNGs.
 */
#include "morningreport.h"

#include "mailmessage.h"
#include "morningtext.h"

#include <QStringBuilder>

namespace {

// "<id@host>" gives "diagramm-3.id@host": unique with the message, as Content-IDs should be.
QByteArray contentId(const QByteArray &messageId, size_t index)
{
    // Strips the first and last byte, the angle brackets; for example "<abc@host>" with index 2
    // gives "diagramm-3.abc@host".
    const QByteArray bare = messageId.mid(1, messageId.size() - 2);
    return "diagramm-" + QByteArray::number(qulonglong(index + 1)) + '.' + bare;
}

} // namespace

MorningReport::MorningReport(FleetDigest digest, const std::vector<DriveDays> &histories, const QLocale &locale,
                             const QDateTime &made)
    : m_digest(std::move(digest)), m_locale(locale), m_made(made)
{
    // Charts for at most as many drives as there are histories, problem drives and chartsShown
    // allow, whichever is fewest.
    const size_t count = std::min({histories.size(), m_digest.problems().size(), size_t(chartsShown)});
    for (size_t i = 0; i < count; ++i) {
        // From the history: a kept forecast has no pattern to draw, and these days give the same forecast.
        const std::optional<drivepictures::Picture> picture = drivepictures::paint(
            histories[i], Forecast::compute(histories[i], m_digest.referenceDay()), m_digest.referenceDay());
        // Stops at the first drive without a picture instead of skipping it, so that picture i
        // always belongs to problems()[i].
        if (!picture)
            break;
        m_pictures.push_back(*picture);
    }
}

template<typename Source>
std::vector<morninghtml::Chart> MorningReport::charts(Source source) const
{
    std::vector<morninghtml::Chart> charts;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const drivepictures::Picture &picture = m_pictures[i];
        // A picture with an empty PNG keeps its slot but gets no source, so its drive shows no
        // image and the indexes stay aligned.
        charts.push_back({picture.png.isEmpty() ? QString() : source(i), picture.topMb, picture.firstDay});
    }
    return charts;
}

QByteArray MorningReport::message(const MailAddress &from, const std::vector<MailAddress> &to,
                                  const QByteArray &messageId) const
{
    // Turns a chart index into the "cid:" link that matches that PNG part's Content-ID.
    const auto cid = [&messageId](size_t index) -> QString { return QStringLiteral("cid:") + QString::fromLatin1(contentId(messageId, index)); };
    std::vector<MimePart> related{MimePart::text("html", morninghtml::write(m_digest, charts(cid), m_locale, m_made))};
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        // PNG parts are added only for non-empty pictures, under the same index i as in
        // charts(cid), so each link finds its part.
        if (!m_pictures[i].png.isEmpty())
            related.push_back(MimePart::png(m_pictures[i].png, contentId(messageId, i),
                                            QStringLiteral("diagramm-%1.png").arg(i + 1)));
    }
    // Plain text first and HTML last, since a mail program shows the last alternative it can
    // display.
    std::vector<MimePart> alternatives{MimePart::text("plain", morningtext::write(m_digest, m_locale, m_made)),
                                       MimePart::multipart("related", std::move(related), "type=\"text/html\"")};
    const MailMessage mail(from, to, m_digest.subject(m_locale), MimePart::multipart("alternative", std::move(alternatives)));
    // The date comes from m_made, and the given message ID is the one the Content-IDs above were
    // derived from.
    return mail.bytes(m_made, messageId);
}

QByteArray MorningReport::page() const
{
    const auto dataUrl = [this](size_t index) -> QString {
        // The whole PNG is embedded in base64, so the page needs no other file.
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(m_pictures[index].png.toBase64());
    };
    return morninghtml::write(m_digest, charts(dataUrl), m_locale, m_made).toUtf8();
}
