#pragma once

#include "driveday.h"
#include "drivepictures.h"
#include "fleetdigest.h"
#include "mailaddress.h"
#include "morninghtml.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <vector>

// The command "bericht": the morning report as one MIME message for "sendmail -t" (multipart/alternative
// of a text/plain part and a multipart/related HTML part whose charts are PNG parts that "cid:" refers
// to), or as one self-contained HTML page whose charts are inline.
class MorningReport
{
public:
    // The most problem drives that get a chart, so that a bad morning still makes a small message.
    static constexpr int chartsShown = 50;

    // histories: the recorded days of the first problem drives in the digest's order, up to chartsShown.
    MorningReport(FleetDigest digest, const std::vector<DriveDays> &histories, const QLocale &locale,
                  const QDateTime &made);

    // messageId as mailheader::messageId gives it.
    QByteArray message(const MailAddress &from, const std::vector<MailAddress> &to, const QByteArray &messageId) const;
    QByteArray page() const;

private:
    // The charts with their sources: for each picture, source(index) or nothing where it has no PNG.
    template<typename Source>
    std::vector<morninghtml::Chart> charts(Source source) const;

    FleetDigest m_digest;
    std::vector<drivepictures::Picture> m_pictures;
    QLocale m_locale;
    QDateTime m_made;
};
