#include "base/DateTimeText.h"

#include <QRegularExpression>

namespace brisolt {

namespace {

// The shapes are checked before Qt reads the text: Qt's ISO reading also takes forms XML Schema
// does not (a missing seconds part, a space for the 'T', "24:00:00", "+0300", "2024/01/01",
// text after the date). Qt then reads the numbers and checks that the day and the time exist.
constexpr char kDate[] = "[0-9]{4}-[0-9]{2}-[0-9]{2}";
constexpr char kTime[] = "(?:[01][0-9]|2[0-3]):[0-9]{2}:[0-9]{2}";
constexpr char kZonePattern[] = "Z|[+-](?:(?:0[0-9]|1[0-3]):[0-5][0-9]|14:00)";

QDateTime readIso(const QString& text)
{
    const QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    return read.isValid() ? read.toUTC() : QDateTime();
}

QString zoneOrTurkey(const QString& zone)
{
    return zone.isEmpty() ? QString::fromLatin1(kTurkeyZone) : zone;
}

} // namespace

QDateTime turkeyNow()
{
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(kTurkeyUtcOffsetSeconds);
}

QDateTime readXsDateTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(%1T%2)(\\.[0-9]+)?(%3)?$")
            .arg(QLatin1String(kDate), QLatin1String(kTime), QLatin1String(kZonePattern)));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    // Qt rounds a fraction to the millisecond; the digits past it are dropped here instead, so
    // a time stays within its second ("10:00:59.9999" is no later than 10:00:59.999).
    return readIso(m.captured(1) + m.captured(2).left(4) + zoneOrTurkey(m.captured(3)));
}

QDateTime readXsDateStart(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(%1)(%2)?$").arg(QLatin1String(kDate), QLatin1String(kZonePattern)));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    return readIso(m.captured(1) + QStringLiteral("T00:00:00") + zoneOrTurkey(m.captured(2)));
}

} // namespace brisolt
