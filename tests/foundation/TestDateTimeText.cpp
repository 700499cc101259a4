// Dates and times as documents and signatures write them (xs:date, xs:dateTime): the forms that
// are read, the instant each gives, and the forms that are refused although Qt's own ISO reading
// would take them.
#include "base/DateTimeText.h"

#include <QTest>

#include <ctime>

using namespace brisolt;

class TestDateTimeText : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs once before all other slots, so the zone it sets holds for every row
    // below.
    void initTestCase();
    void dateTimes_data();
    void dateTimes();
    void dates_data();
    void dates();
    void nowIsTurkeyTime();
};

namespace {

// The instant as "yyyy-MM-ddTHH:mm:ss.zzzZ", or "(none)" for an invalid one.
QString utcText(const QDateTime& instant)
{
    // Converting to UTC first makes every valid instant print in the same Z form with
    // milliseconds, whatever offset it carried. Rows therefore compare instants, not offsets.
    return instant.isValid() ? instant.toUTC().toString(Qt::ISODateWithMs)
                             : QStringLiteral("(none)");
}

} // namespace

void TestDateTimeText::initTestCase()
{
    // This process runs in a zone that is neither UTC nor Turkey's time, so a reading that falls
    // back on the computer's zone gives a different instant than the one expected here.
    // (A POSIX zone: three hours behind UTC, no database needed.)
    qputenv("TZ", "BRT3");
#ifdef Q_OS_WIN
    // Makes the C runtime re-read TZ after the change; without this call the process would keep
    // the zone it read at start-up.
    _tzset();
#else
    tzset();
#endif
    // A check that the zone took effect. If the offset were Turkey's or zero, zone-less rows would
    // pass even if the reader used the computer's zone. QVERIFY2 prints the offset that was found.
    const QDateTime local(QDate(2024, 1, 1), QTime(12, 0));
    QVERIFY2(local.offsetFromUtc() != kTurkeyUtcOffsetSeconds && local.offsetFromUtc() != 0,
             qPrintable(QString::number(local.offsetFromUtc())));
}

void TestDateTimeText::dateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // "(none)": refused

    const QString none = QStringLiteral("(none)");
    // Read.
    QTest::newRow("signature's SigningTime") << "2013-06-19T14:47:55.311+03:00"
                                             << "2013-06-19T11:47:55.311Z";
    // Zone-less text is expected at +03:00, so 10:00 gives 07:00Z.
    QTest::newRow("no zone is Turkey's time") << "2024-01-01T10:00:00"
                                              << "2024-01-01T07:00:00.000Z";
    // 01:30 minus three hours crosses midnight, giving 22:30Z on 2023-12-31.
    QTest::newRow("no zone, day before in UTC") << "2024-01-01T01:30:00"
                                                << "2023-12-31T22:30:00.000Z";
    QTest::newRow("Z") << "2024-01-01T10:00:00Z"
                       << "2024-01-01T10:00:00.000Z";
    QTest::newRow("negative zone") << "2024-01-01T10:00:00-05:30"
                                   << "2024-01-01T15:30:00.000Z";
    // +14:00 is the largest offset read: 10:00 minus 14 hours is 20:00Z the day before.
    QTest::newRow("+14:00") << "2024-01-01T10:00:00+14:00"
                            << "2023-12-31T20:00:00.000Z";
    // At -14:00, 10:00 plus 14 hours reaches 24:00, which is 00:00Z on the next day.
    QTest::newRow("-14:00") << "2024-01-01T10:00:00-14:00"
                            << "2024-01-02T00:00:00.000Z";
    QTest::newRow("one fraction digit") << "2024-01-01T10:00:00.5"
                                        << "2024-01-01T07:00:00.500Z";
    // Only milliseconds are kept: 123456 microseconds become 123 ms, dropped rather than rounded.
    QTest::newRow("microseconds dropped") << "2024-01-01T10:00:00.123456Z"
                                          << "2024-01-01T10:00:00.123Z";
    // .9999 is truncated to .999. Rounding up would carry the value into 2025-01-01.
    QTest::newRow("fraction stays in its second") << "2024-12-31T23:59:59.9999Z"
                                                  << "2024-12-31T23:59:59.999Z";
    QTest::newRow("leap day") << "2024-02-29T12:00:00Z"
                              << "2024-02-29T12:00:00.000Z";
    QTest::newRow("white space around") << " \n2024-01-01T10:00:00Z\t"
                                        << "2024-01-01T10:00:00.000Z";
    // Refused.
    QTest::newRow("no such day") << "2024-02-30T10:00:00" << none;
    QTest::newRow("no leap day") << "2023-02-29T10:00:00" << none;
    // Hour 24 is refused even with zero minutes and seconds.
    QTest::newRow("hour 24") << "2024-01-01T24:00:00" << none;
    QTest::newRow("past hour 24") << "2024-01-01T24:00:01" << none;
    QTest::newRow("minute 60") << "2024-01-01T10:60:00" << none;
    QTest::newRow("second 60") << "2024-01-01T10:00:60" << none;
    QTest::newRow("no seconds") << "2024-01-01T10:00" << none;
    QTest::newRow("space for T") << "2024-01-01 10:00:00" << none;
    QTest::newRow("date alone") << "2024-01-01" << none;
    QTest::newRow("comma fraction") << "2024-01-01T10:00:00,5" << none;
    QTest::newRow("empty fraction") << "2024-01-01T10:00:00." << none;
    QTest::newRow("zone without colon") << "2024-01-01T10:00:00+0300" << none;
    QTest::newRow("zone hours only") << "2024-01-01T10:00:00+03" << none;
    // +14:30 is past the 14-hour limit that +14:00 just reaches.
    QTest::newRow("zone past 14 hours") << "2024-01-01T10:00:00+14:30" << none;
    QTest::newRow("zone minute 60") << "2024-01-01T10:00:00+03:60" << none;
    QTest::newRow("text after") << "2024-01-01T10:00:00Zx" << none;
    QTest::newRow("two-digit year") << "24-01-01T10:00:00" << none;
    QTest::newRow("year zero") << "0000-01-01T10:00:00" << none;
    // Non-ASCII digits are refused even though Unicode classes them as digits.
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("\u0662\u0660\u0662\u0664-01-01T10:00:00") << none;
    QTest::newRow("garbage") << "dün öğleden sonra" << none;
    QTest::newRow("empty") << "" << none;
}

void TestDateTimeText::dateTimes()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    // Mapping a refusal, which is an invalid QDateTime, to "(none)" lets one string comparison
    // cover both accepted and refused rows.
    QCOMPARE(utcText(readXsDateTime(text)), utc);
}

void TestDateTimeText::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // the day's start; "(none)": refused

    const QString none = QStringLiteral("(none)");
    // Read.
    QTest::newRow("no zone is Turkey's time") << "2024-01-01"
                                              << "2023-12-31T21:00:00.000Z";
    QTest::newRow("Z") << "2024-01-01Z"
                       << "2024-01-01T00:00:00.000Z";
    // Midnight at +04:00 is four hours earlier in UTC: 2004-12-31 20:00Z.
    QTest::newRow("authority's lower bound") << "2005-01-01+04:00"
                                             << "2004-12-31T20:00:00.000Z";
    // Midnight at -11:00 is eleven hours later in UTC: 11:00Z on the same day.
    QTest::newRow("negative zone") << "2024-01-01-11:00"
                                   << "2024-01-01T11:00:00.000Z";
    // An explicit +03:00 gives the same instant as a date without a zone.
    QTest::newRow("+03:00 as without zone") << "2024-01-01+03:00"
                                            << "2023-12-31T21:00:00.000Z";
    QTest::newRow("leap day") << "2024-02-29"
                              << "2024-02-28T21:00:00.000Z";
    QTest::newRow("white space around") << "  2024-01-01\n"
                                        << "2023-12-31T21:00:00.000Z";
    // Refused.
    QTest::newRow("no such day") << "2024-02-30" << none;
    QTest::newRow("no leap day") << "2023-02-29" << none;
    QTest::newRow("month 13") << "2024-13-01" << none;
    QTest::newRow("Turkish order") << "29.02.2024" << none;
    QTest::newRow("slashes") << "2024/01/01" << none;
    QTest::newRow("one-digit month and day") << "2024-1-1" << none;
    // The date reader refuses any time part.
    QTest::newRow("date and time") << "2024-01-01T00:00:00" << none;
    QTest::newRow("text after") << "2024-01-01x" << none;
    QTest::newRow("zone without colon") << "2024-01-01+0300" << none;
    // +15:00 is past the 14-hour limit, as in the date-time rows.
    QTest::newRow("zone past 14 hours") << "2024-01-01+15:00" << none;
    QTest::newRow("garbage") << "yarın" << none;
    QTest::newRow("empty") << "" << none;
}

void TestDateTimeText::dates()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    QCOMPARE(utcText(readXsDateStart(text)), utc);
}

void TestDateTimeText::nowIsTurkeyTime()
{
    // UTC clock readings taken on both sides of the call bracket it, so turkeyNow must give the
    // current moment and not a shifted one.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = turkeyNow();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // The offset must be Turkey's, even though the process zone was set to a different one in
    // initTestCase.
    QCOMPARE(now.offsetFromUtc(), kTurkeyUtcOffsetSeconds);
    QVERIFY(before <= now && now <= after);
    // The wall clock is three hours ahead of UTC's.
    QCOMPARE(QDateTime(now.date(), now.time(), Qt::UTC), now.toUTC().addSecs(3 * 3600));
}

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "TestDateTimeText.moc"
