#pragma once

#include <QDateTime>
#include <QString>

namespace brisolt {

// Turkey's time: UTC+03:00 all year (no daylight saving since 2016). Turkish documents are
// written in it, so a date or time that names no zone is read in it.
inline constexpr int kTurkeyUtcOffsetSeconds = 3 * 3600;
// The same offset as XML Schema writes a zone.
inline constexpr char kTurkeyZone[] = "+03:00";

// The current time in Turkey's time (offset +03:00).
QDateTime turkeyNow();

// An xs:dateTime as documents and signatures write it: "yyyy-MM-ddThh:mm:ss", an optional
// fraction of a second (".311"; digits past the millisecond are dropped) and an optional zone
// ("Z", "+03:00", "-05:30", at most 14 hours either way); white space around it is ignored. A
// time without a zone is Turkey's time. Returns the instant in UTC, or an invalid QDateTime for
// any other text: another shape (no seconds, a space for the 'T', hour 24, "+0300"), a day the
// calendar lacks ("2024-02-30") or a time the clock lacks ("10:60:00").
QDateTime readXsDateTime(const QString& text);

// An xs:date: "yyyy-MM-dd" with an optional zone as above. Returns the instant the day starts
// (00:00 in its zone; Turkey's time without one) in UTC, or an invalid QDateTime for any other
// text.
QDateTime readXsDateStart(const QString& text);

} // namespace brisolt
