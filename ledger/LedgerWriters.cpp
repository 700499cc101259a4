/*
 * Turns a list of ledger rows into the bytes of one of four formats and writes them to a file.
 * ledgerBytes picks the builder by format. CSV is built from tableOf's columns, cells and
 * per-currency totals. The terminal table builds its own fixed columns and per-currency sums. JSON
 * maps each row field by field, and XLSX is left to workbookBytes. writeLedger calls ledgerBytes
 * and passes the result to writeFileAtomically, so nothing is written when building fails.
 */
#include "ledger/LedgerWriters.h"

#include "base/FileIo.h"
#include "documents/TurkishFormats.h"
#include "ledger/LedgerTable.h"
#include "ledger/LedgerWorkbook.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace brisolt {

using namespace ledger;

namespace {

// ---- CSV -------------------------------------------------------------------------------------

// A field as RFC 4180 quotes it: in double quotes, its quotes doubled, when it holds the
// separator, a quote or a line break.
QString csvField(const QString& text)
{
    // Only the separator that csvBytes joins with (';'), a double quote, LF or CR forces quoting;
    // for example a;"b" becomes "a;""b""" and plain text passes unchanged.
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Text cells and date cells, the latter after conversion to Turkish form, are neutralised against
// formula injection. Amounts and rates are numbers in decimal-comma form and are not neutralised.
// An absent number gives an empty field.
QString csvCell(const Column& column, const Cell& cell)
{
    switch (column.kind) {
    case CellKind::Text:
        return neutralisedCell(cell.text);
    case CellKind::Date:
        return neutralisedCell(turkishDateText(cell.text));
    case CellKind::Amount:
        return cell.number ? decimalCommaText(*cell.number) : QString();
    case CellKind::Rate:
        return cell.number ? decimalCommaText(*cell.number, 0) : QString();
    }
    // Reached only for a kind value outside the enum.
    return QString();
}

QString totalLabel(const CurrencyTotal& total)
{
    // Rows with no currency get a label of their own instead of an empty pair of brackets.
    return total.currency.isEmpty()
               ? QStringLiteral("Toplam (para birimi yok)")
               : QStringLiteral("Toplam (%1)").arg(oneLineText(total.currency));
}

QByteArray csvBytes(const QList<LedgerRow>& rows)
{
    // One table feeds the header, the data rows and the totals, so every line has one field per
    // column in the same order. Each data row's cells are read by column index and must have an
    // entry for every column.
    const Table table = tableOf(rows);
    QString text;
    auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& field : fields)
            quoted << csvField(field);
        // Every line ends in CR LF, as RFC 4180 asks, the last one included.
        text += quoted.join(u';') + QStringLiteral("\r\n");
    };
    QStringList header;
    for (const Column& column : table.columns)
        header << column.title;
    line(header);
    for (const QList<Cell>& cells : table.cells) {
        QStringList fields;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            fields << csvCell(table.columns.at(c), cells.at(c));
        line(fields);
    }
    // Adds one line per currency total. Column 0 holds the label and column 1 the document count,
    // whatever those columns hold in data rows. The currency column holds the currency, and every
    // other column holds total.sums at the same index, or stays empty when that sum is absent.
    for (const CurrencyTotal& total : table.totals) {
        QStringList fields;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (c == 0)
                fields << totalLabel(total);
            else if (c == 1)
                fields << QStringLiteral("%1 belge").arg(total.rows);
            else if (c == table.currencyColumn)
                fields << neutralisedCell(oneLineText(total.currency));
            else
                fields << (total.sums.at(c) ? decimalCommaText(*total.sums.at(c)) : QString());
        }
        line(fields);
    }
    // Excel reads a CSV file as UTF-8 only when it starts with the byte-order mark.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

// ---- table for a terminal ----------------------------------------------------------------------

QString amountText(std::optional<double> value)
{
    // No value gives an empty cell. A value is tidied and written with a point, in the shortest
    // form that reads back to the same double, then put into Turkish form by turkishAmountText.
    if (!value)
        return QString();
    return turkishAmountText(QString::number(tidy(*value), 'f', QLocale::FloatingPointShortest));
}

// A cell cut to `width` characters, with an ellipsis where it was cut.
QString clipped(const QString& text, qsizetype width)
{
    // The cut keeps width - 1 characters and adds one ellipsis, so the result is exactly width
    // long: ABCDEFGHIJKL with width 10 becomes ABCDEFGHI followed by the ellipsis.
    return text.size() <= width ? text : text.left(width - 1) + QChar(0x2026);
}

// Builds every text row first, then measures, then pads. A column's width must be known from all
// rows and totals before the first line can be padded.
QByteArray terminalBytes(const QList<LedgerRow>& rows)
{
    // The verdict column appears only when at least one row carries a verdict. Every row and total
    // then gets a cell for it, so each list stays as long as columns.
    const bool anyVerdict = std::any_of(rows.begin(), rows.end(),
                                        [](const LedgerRow& r) { return r.passes.has_value(); });
    struct TextColumn {
        QString title;
        bool number = false;
        qsizetype maxWidth = 0;
    };
    // maxWidth caps the cells of a column but not its title; number marks the columns that are
    // right-justified.
    QList<TextColumn> columns = {
        {QStringLiteral("Tür"), false, 18},      {QStringLiteral("Belge no"), false, 20},
        {QStringLiteral("Tarih"), false, 10},    {QStringLiteral("Gönderen"), false, 36},
        {QStringLiteral("VKN/TCKN"), false, 11}, {QStringLiteral("Vergiler hariç"), true, 24},
        {QStringLiteral("KDV"), true, 24},       {QStringLiteral("Ödenecek"), true, 24},
        {QStringLiteral("Para b."), false, 7}};
    if (anyVerdict)
        columns.append({QStringLiteral("Doğrulama"), false, 20});

    QList<QStringList> lines;
    struct Sums {
        QString currency;
        int rows = 0;
        double taxExclusive = 0, vat = 0, payable = 0;
        bool anyAmount = false;
    };
    QList<Sums> sums;
    for (const LedgerRow& row : rows) {
        double vat = 0;
        bool hasVat = false;
        // The VAT cell is the sum of the row's VAT parts by rate. A row with no parts shows an
        // empty cell, while a row whose parts add up to 0 shows 0.
        for (const VatPart& part : vatByRate(row)) {
            vat += part.amount;
            hasVat = true;
        }
        const DocumentAmounts& a = row.amounts;
        QStringList cells = {row.kind,
                             row.id,
                             turkishDateText(row.issueDate),
                             row.sender.name,
                             row.sender.id,
                             amountText(a.taxExclusive),
                             amountText(hasVat ? std::optional<double>(vat) : std::nullopt),
                             amountText(a.payable),
                             a.currency};
        if (anyVerdict)
            cells << row.verdict;
        lines.append(cells);
        // Sums are kept per trimmed currency code, in the order currencies first appear, and found
        // by a linear search. A row without a currency joins the group with the empty code.
        const QString currency = a.currency.trimmed();
        auto s = std::find_if(sums.begin(), sums.end(),
                              [&](const Sums& x) { return x.currency == currency; });
        if (s == sums.end()) {
            sums.append(Sums{currency});
            s = sums.end() - 1;
        }
        ++s->rows;
        s->taxExclusive += a.taxExclusive.value_or(0);
        s->vat += vat;
        s->payable += a.payable.value_or(0);
        // Absent amounts add nothing. anyAmount records whether any row of the currency had an
        // amount, and this decides below whether the group gets a total line.
        s->anyAmount = s->anyAmount || a.taxExclusive || hasVat || a.payable;
    }
    QList<QStringList> totals;
    for (const Sums& s : sums) {
        if (!s.anyAmount)
            continue; // despatch advices, application responses: nothing to add up
        QStringList cells = {QStringLiteral("Toplam"),
                             QStringLiteral("%1 belge").arg(s.rows),
                             QString(),
                             QString(),
                             QString(),
                             amountText(s.taxExclusive),
                             amountText(s.vat),
                             amountText(s.payable),
                             s.currency};
        if (anyVerdict)
            cells << QString();
        totals.append(cells);
    }

    // Each column starts at its title's width. measure then clips every cell, after oneLineText,
    // to the column's cap and widens the column to fit. A title longer than its cap can therefore
    // make a column wider than the cap.
    QList<qsizetype> widths;
    for (const TextColumn& column : columns)
        widths.append(column.title.size());
    auto measure = [&](QList<QStringList>& table) {
        for (QStringList& cells : table) {
            for (qsizetype c = 0; c < cells.size(); ++c) {
                cells[c] = clipped(oneLineText(cells.at(c)), columns.at(c).maxWidth);
                widths[c] = std::max(widths.at(c), cells.at(c).size());
            }
        }
    };
    measure(lines);
    measure(totals);
    auto format = [&](const QStringList& cells) {
        QStringList padded;
        for (qsizetype c = 0; c < cells.size(); ++c)
            padded << (columns.at(c).number ? cells.at(c).rightJustified(widths.at(c))
                                            : cells.at(c).leftJustified(widths.at(c)));
        // Columns are separated by two spaces. Trailing spaces are removed, so a line that ends in
        // a left-justified column carries no padding at its end.
        QString text = padded.join(QStringLiteral("  "));
        while (text.endsWith(u' '))
            text.chop(1);
        return text + u'\n';
    };
    QStringList header;
    for (const TextColumn& column : columns)
        header << column.title;
    QString text = format(header);
    qsizetype rule = 0;
    for (qsizetype w : widths)
        rule += w;
    // The rule spans all widths plus the two-space gaps: widths 4, 8 and 3 give 4 + 8 + 3 + 2 × 2
    // = 19 box-drawing characters.
    rule += 2 * (widths.size() - 1);
    const QString ruleLine = QString(rule, QChar(0x2500)) + u'\n';
    text += ruleLine;
    for (const QStringList& cells : lines)
        text += format(cells);
    // A second rule separates the totals from the rows only when at least one currency had
    // amounts.
    if (!totals.isEmpty())
        text += ruleLine;
    for (const QStringList& cells : totals)
        text += format(cells);
    return text.toUtf8();
}

// ---- JSON --------------------------------------------------------------------------------------

QJsonValue number(std::optional<double> value)
{
    // An absent value becomes JSON null, so each key that uses number() is present in every
    // object.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray taxArray(const QList<TaxPart>& parts)
{
    QJsonArray array;
    for (const TaxPart& part : parts)
        array.append(QJsonObject{{QStringLiteral("code"), part.code},
                                 {QStringLiteral("name"), part.name},
                                 {QStringLiteral("percent"), number(part.percent)},
                                 {QStringLiteral("base"), number(part.base)},
                                 {QStringLiteral("amount"), number(part.amount)}});
    return array;
}

QJsonObject party(const LedgerParty& p)
{
    return QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("id"), p.id}};
}

QByteArray jsonBytes(const QList<LedgerRow>& rows)
{
    QJsonArray array;
    for (const LedgerRow& row : rows) {
        const DocumentAmounts& a = row.amounts;
        QJsonObject object{{QStringLiteral("input"), row.input},
                           {QStringLiteral("kind"), row.kind},
                           {QStringLiteral("profile"), row.profile},
                           {QStringLiteral("type_code"), row.typeCode},
                           {QStringLiteral("id"), row.id},
                           {QStringLiteral("uuid"), row.uuid},
                           {QStringLiteral("issue_date"), row.issueDate},
                           {QStringLiteral("sender"), party(row.sender)},
                           {QStringLiteral("receiver"), party(row.receiver)},
                           {QStringLiteral("currency"), a.currency},
                           {QStringLiteral("exchange_rate"), number(a.exchangeRate)},
                           {QStringLiteral("line_extension"), number(a.lineExtension)},
                           {QStringLiteral("tax_exclusive"), number(a.taxExclusive)},
                           {QStringLiteral("tax_inclusive"), number(a.taxInclusive)},
                           {QStringLiteral("allowance"), number(a.allowance)},
                           {QStringLiteral("charge"), number(a.charge)},
                           {QStringLiteral("payable"), number(a.payable)},
                           {QStringLiteral("taxes"), taxArray(a.taxes)},
                           {QStringLiteral("withholding"), taxArray(a.withholding)}};
        // verdict is added only for rows whose passes holds a value; for other rows the key is
        // missing rather than null.
        if (row.passes)
            object.insert(QStringLiteral("verdict"), row.verdict);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace

std::optional<LedgerFormat> ledgerFormatNamed(const QString& name)
{
    // Names are matched exactly, case included.
    if (name == u"table")
        return LedgerFormat::Table;
    if (name == u"csv")
        return LedgerFormat::Csv;
    if (name == u"xlsx")
        return LedgerFormat::Xlsx;
    if (name == u"json")
        return LedgerFormat::Json;
    return std::nullopt;
}

std::optional<LedgerFormat> ledgerFormatOfFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased first, so report.CSV gives Csv. The table format has no file
    // extension and is never chosen here.
    if (suffix == u"csv" || suffix == u"xlsx" || suffix == u"json")
        return ledgerFormatNamed(suffix);
    return std::nullopt;
}

QString neutralisedCell(const QString& text)
{
    // An empty cell is returned as it is.
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
        first == u'\r')
        return u'\'' + text;
    return text;
}

Result<QByteArray> ledgerBytes(const QList<LedgerRow>& rows, LedgerFormat format)
{
    switch (format) {
    case LedgerFormat::Table:
        return terminalBytes(rows);
    case LedgerFormat::Csv:
        return csvBytes(rows);
    case LedgerFormat::Json:
        return jsonBytes(rows);
    case LedgerFormat::Xlsx:
        return workbookBytes(rows);
    }
    // Reached only for a format value outside the enum.
    return Failure(QStringLiteral("bilinmeyen biçim"));
}

Result<void> writeLedger(const QList<LedgerRow>& rows, LedgerFormat format, const QString& path)
{
    Result<QByteArray> bytes = ledgerBytes(rows, format);
    // A building failure is reported with the target path in native form in front of it, and
    // nothing is written.
    if (!bytes)
        return Failure(QStringLiteral("%1: %2").arg(nativePath(path), bytes.error()));
    return writeFileAtomically(path, bytes.value());
}

} // namespace brisolt
