#include "documents/TurkishFormats.h"

#include <QDate>
#include <QRegularExpression>

namespace brisolt {

QString turkishAmountText(const QString& written, const QString& currency)
{
    const QString trimmed = written.trimmed();
    const QString suffix =
        currency.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + currency.trimmed();
    // xs:decimal: an optional sign, digits, an optional point and fraction digits.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(trimmed);
    if (trimmed.isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return trimmed + suffix;
    QString whole = m.captured(2);
    // Leading zeros carry nothing ("0012" is 12), but one digit always stays.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction = m.captured(3);
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    const QString sign = m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    return sign + whole + QLatin1Char(',') + fraction + suffix;
}

QString turkishDateText(const QString& written)
{
    const QString trimmed = written.trimmed();
    // The date part of an xs:date; a zone after it ("Z", "+03:00") does not move the day.
    static const QRegularExpression date(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(Z|[+-]\\d{2}:\\d{2})?$"));
    const QRegularExpressionMatch m = date.match(trimmed);
    if (!m.hasMatch())
        return written;
    const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : written;
}

QString searchFolded(const QString& text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // I, İ, ı and i are one letter to a search; any other character is lowered by itself
        // (never into two, as a locale's lowering of İ may).
        *out++ = (u == u'I' || u == 0x0130 || u == 0x0131) ? QChar(u'i') : c.toLower();
    }
    return folded;
}

} // namespace brisolt
