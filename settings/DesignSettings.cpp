/*
 * Holds the settings panel's values: choice fields with fixed item lists and defaults,
 * whole-number fields kept as typed text, and the multi-line notes. readWholeNumber is the single
 * parser behind every number accessor and the QR size clamp. notesText normalises any mix of line
 * breaks to CR LF. The save-target captions are fixed texts shared by both document kinds.
 */
#include "settings/DesignSettings.h"

#include <algorithm>
#include <limits>

namespace brisolt {

// The result of setValue is dropped: an unknown default leaves the position at 0. For example,
// Choice(units(), "em") reads as "px".
Choice::Choice(QList<ChoiceItem> items, const QString& defaultValue) : m_items(std::move(items))
{
    setValue(defaultValue);
}

// An empty list gives an empty string; otherwise the position is always in range, because
// setPosition and setValue only store valid indices.
QString Choice::value() const
{
    return m_items.isEmpty() ? QString() : m_items.at(m_position).value;
}

QString Choice::description() const
{
    return m_items.isEmpty() ? QString() : m_items.at(m_position).description;
}

void Choice::setPosition(int position)
{
    if (position >= 0 && position < m_items.size())
        m_position = position;
}

// On duplicate values the first match wins; a miss returns false and keeps the current position.
bool Choice::setValue(const QString& value)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).value == value) {
            m_position = i;
            return true;
        }
    }
    return false;
}

namespace choices {

// Each pair is {Description, Value}: the first text is shown, the second is stored.
QList<ChoiceItem> units()
{
    return {{QStringLiteral("px"), QStringLiteral("px")},
            {QStringLiteral("%"), QStringLiteral("%")}};
}

QList<ChoiceItem> logoPlaces()
{
    return {{QStringLiteral("sağ tarafta"), QStringLiteral("sag")},
            {QStringLiteral("sol tarafta"), QStringLiteral("sol")},
            {QStringLiteral("ortada"), QStringLiteral("orta")}};
}

QList<ChoiceItem> alignments()
{
    return {{QStringLiteral("ortala"), QStringLiteral("center")},
            {QStringLiteral("sağa dayalı"), QStringLiteral("right")},
            {QStringLiteral("sola dayalı"), QStringLiteral("left")}};
}

QList<ChoiceItem> qrPlaces()
{
    return {{QStringLiteral("sağda görünür"), QStringLiteral("sag")},
            {QStringLiteral("ortada görünür"), QStringLiteral("orta")}};
}

QList<ChoiceItem> customerSides()
{
    return {{QStringLiteral("solda görünür"), QStringLiteral("sol")},
            {QStringLiteral("sağda görünür"), QStringLiteral("sag")}};
}

QList<ChoiceItem> styles()
{
    return {{QStringLiteral("Standart"), QStringLiteral("std")},
            {QStringLiteral("Modern"), QStringLiteral("modern")}};
}

} // namespace choices

// Whole-text parse with no partial reads. " -12 " gives -12; "+", "1.5", "12a" and "2147483648"
// give 0; "-2147483648" gives INT_MIN.
int readWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    int i = 0;
    bool negative = false;
    if (t.at(0) == u'+' || t.at(0) == u'-') {
        negative = t.at(0) == u'-';
        i = 1;
    }
    if (i >= t.size())
        return 0;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
        // The bound is INT_MAX + 1 so that INT_MIN's magnitude survives until negation. The early
        // exit also keeps a long run of digits from overflowing qint64.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    // After the sign is applied, only a positive INT_MAX + 1 is out of range here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

// "abc" gives "0", "450" gives "300" and "-5" gives "0"; the field always ends up holding plain
// digits.
QString clampQrSizeText(const QString& text)
{
    const int n = std::clamp(readWholeNumber(text), kQrSizeMin, kQrSizeMax);
    return QString::number(n);
}

DesignSettings::DesignSettings()
    : edtWidth_logo(QStringLiteral("100")), edtWidth_olcu(choices::units(), QStringLiteral("%")),
      edtheight_logo(QStringLiteral("150")), edtheight_olcu(choices::units(), QStringLiteral("px")),
      edtlogo_konum(choices::logoPlaces(), QStringLiteral("sag")),
      edtlogo_hizala(choices::alignments(), QStringLiteral("center")),
      edtAltAciklama(QStringLiteral("BANKA BİLGİSİ")), edtQRCodeBoyutPX(QStringLiteral("150")),
      edtQRCodeHizala(choices::alignments(), QStringLiteral("center")),
      cbkarekod_konum(choices::qrPlaces(), QStringLiteral("sag")),
      cb_musteriInfo(choices::customerSides(), QStringLiteral("sol"))
{
}

// A CR LF pair, a lone CR or a lone LF each end a line. "a\nb\r\nc\r" gives "a\r\nb\r\nc\r\n",
// because a break at the very end leaves an empty last line.
QString DesignSettings::notesText() const
{
    QStringList lines;
    const QString& s = edtAltAciklama;
    QString current;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            // Skips the LF of a CR LF pair so that the pair ends only one line.
            if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    lines.append(current);
    return lines.join(QStringLiteral("\r\n"));
}

QString saveTargetFileCaption()
{
    return QStringLiteral("Dosya olarak farklı kaydet");
}

QString saveTargetPreviewCaption()
{
    return QStringLiteral("Önizlemede bu tasarımı kullan");
}

QString saveTargetProgramCaption()
{
    return QStringLiteral(
        "Tasarım dosyasını programa kaydet. Bu işlem mevcut tasarımınız kaybetmenize "
        "yol açar. Mevcut tasarımınız silinerek yerine yeni tasarım yerleştirilir "
        "[DİKKAT İşlem geri alınamaz ]");
}

} // namespace brisolt
