#include "InvoiceFixtures.h"

#include "engine/BlockReplace.h"

namespace brisolt::test {

QString applyEdits(const QString& text, const QList<Edit>& edits)
{
    if (text.startsWith(kFixtureError))
        return text;
    QString result = text;
    for (const Edit& edit : edits) {
        const qsizetype count = result.count(edit.first);
        if (count != 1) {
            return kFixtureError +
                   QStringLiteral("%1 occurrences of \"%2\"").arg(count).arg(edit.first);
        }
        result.replace(edit.first, edit.second);
    }
    return result;
}

QString withLineCount(const QString& sample, int count)
{
    const QString open = QStringLiteral("\t<cac:InvoiceLine>");
    const QString close = QStringLiteral("</cac:InvoiceLine>\r\n");
    const qsizetype first = sample.indexOf(open);
    const qsizetype lastClose = sample.lastIndexOf(close);
    if (first < 0 || lastClose < first)
        return kFixtureError + QStringLiteral("no invoice lines in the sample");
    const qsizetype firstEnd = sample.indexOf(close, first) + close.size();
    const QString line = sample.mid(first, firstEnd - first);
    const QString idOne = QStringLiteral("<cbc:ID>1</cbc:ID>");
    if (line.count(idOne) != 1)
        return kFixtureError + QStringLiteral("the first line has no single ID 1");
    QString lines;
    for (int i = 1; i <= count; ++i)
        lines += QString(line).replace(idOne, QStringLiteral("<cbc:ID>%1</cbc:ID>").arg(i));
    return sample.left(first) + lines + sample.mid(lastClose + close.size());
}

QByteArray withMarkerContent(const QByteArray& stylesheet, const QString& marker,
                             const QString& content)
{
    const QString open = QLatin1Char('<') + marker + QLatin1Char('>');
    const QString close = QStringLiteral("</") + marker + QLatin1Char('>');
    return replaceMarkedBlock(QString::fromUtf8(stylesheet), open, close, content).toUtf8();
}

} // namespace brisolt::test
