/*
 * Builds the accountant's list as an XLSX workbook with libxlsxwriter and returns its bytes.
 * workbookBytes writes the file into a temporary folder and adds the sheets Belgeler (the tableOf
 * table with per-currency totals) and KDV Özeti (VAT per rate in lira). A Tevkifat sheet is added
 * only when some row has withholding. The workbook is then closed and the file read back. Every
 * sheet writes through a Sheet wrapper that records the first libxlsxwriter error into one shared
 * lxw_error, so writing goes on and the whole workbook fails at the end. Totals lines are formulas
 * that store the program's own sums as their results.
 */
#include "ledger/LedgerWorkbook.h"

#include "base/FileIo.h"
#include "documents/TurkishFormats.h"
#include "ledger/LedgerTable.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace brisolt::ledger {

namespace {

// What a workbook read back may hold: far more than a million rows take.
constexpr qint64 kMaxWorkbookBytes = 1024LL * 1024 * 1024;
// What a cell of text may hold in a spreadsheet (32,767 characters), with room to spare.
constexpr qsizetype kMaxCellText = 32000;

// An A1-style name from zero-based row and column; absolute puts a dollar sign on both parts, so
// row 11, column 11 gives "$L$12".
QString cellName(lxw_row_t row, lxw_col_t col, bool absolute)
{
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell_abs(name, row, col, absolute, absolute);
    return QString::fromLatin1(name);
}

// The same for a range: rows 1 to 9 of column 11 give "$L$2:$L$10" when absolute and "L2:L10" when
// relative.
QString rangeName(lxw_row_t firstRow, lxw_col_t firstCol, lxw_row_t lastRow, lxw_col_t lastCol,
                  bool absolute)
{
    char range[LXW_MAX_CELL_RANGE_LENGTH];
    if (absolute)
        lxw_rowcol_to_range_abs(range, firstRow, firstCol, lastRow, lastCol);
    else
        lxw_rowcol_to_range(range, firstRow, firstCol, lastRow, lastCol);
    return QString::fromLatin1(range);
}

// Only a currency that reads TRY after trimming, in any case, counts as lira.
bool isLira(const QString& currency)
{
    return currency.trimmed().compare(QLatin1String("TRY"), Qt::CaseInsensitive) == 0;
}

// Writes cells and keeps the first error the library reports.
class Sheet
{
public:
    Sheet(lxw_worksheet* sheet, lxw_error* error) : m_sheet(sheet), m_error(error) {}

    // An empty value writes nothing unless a format is given, and then only a blank cell carrying
    // it, as for an empty currency on a totals line. Longer text is cut to kMaxCellText characters
    // and made one line.
    void text(lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format = nullptr)
    {
        if (value.isEmpty()) {
            if (format)
                keep(worksheet_write_blank(m_sheet, row, col, format));
            return;
        }
        // Written as a shared string: a spreadsheet never takes it for a formula.
        const QByteArray utf8 = oneLineText(value.left(kMaxCellText)).toUtf8();
        keep(worksheet_write_string(m_sheet, row, col, utf8.constData(), format));
    }
    // An absent value leaves the cell unwritten, so the sheet shows it empty and not as 0.
    void number(lxw_row_t row, lxw_col_t col, std::optional<double> value, lxw_format* format)
    {
        if (value)
            keep(worksheet_write_number(m_sheet, row, col, *value, format));
    }
    // The value is stored as the formula's result, which readers that do not recalculate will
    // show.
    void formula(lxw_row_t row, lxw_col_t col, const QString& formula, double value,
                 lxw_format* format)
    {
        const QByteArray utf8 = formula.toUtf8();
        keep(worksheet_write_formula_num(m_sheet, row, col, utf8.constData(), format, value));
    }
    // A date as a real date when the document writes one, else its text.
    void date(lxw_row_t row, lxw_col_t col, const QString& written, lxw_format* format)
    {
        // The written date goes through turkishDateText and is parsed as dd.MM.yyyy; when that
        // gives no valid date, the text as written is stored instead, without the date format.
        const QDate d = QDate::fromString(turkishDateText(written), QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid()) {
            text(row, col, written);
            return;
        }
        // Midnight: only the day is kept.
        lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
        keep(worksheet_write_datetime(m_sheet, row, col, &when, format));
    }
    void column(lxw_col_t col, double width, lxw_format* format = nullptr)
    {
        keep(worksheet_set_column(m_sheet, col, col, width, format));
    }
    lxw_worksheet* get() const { return m_sheet; }
    // Only the first failure is recorded; later ones leave it unchanged.
    void keep(lxw_error error)
    {
        if (error != LXW_NO_ERROR && *m_error == LXW_NO_ERROR)
            *m_error = error;
    }

private:
    lxw_worksheet* m_sheet;
    lxw_error* m_error;
};

// One set of formats per workbook, made before any sheet uses them; they belong to the workbook
// and are not freed here.
struct Formats {
    lxw_format* header;
    lxw_format* amount;
    lxw_format* rate;
    lxw_format* date;
    lxw_format* bold;
    lxw_format* totalAmount;
    lxw_format* note;
};

Formats makeFormats(lxw_workbook* book)
{
    Formats f{};
    f.header = workbook_add_format(book);
    format_set_bold(f.header);
    format_set_bg_color(f.header, 0xD9E1F2);
    format_set_bottom(f.header, LXW_BORDER_THIN);
    format_set_text_wrap(f.header);
    f.amount = workbook_add_format(book);
    // Two decimals with thousands grouping for amounts; the rate format below shows at least two
    // and at most six decimals.
    format_set_num_format(f.amount, "#,##0.00");
    f.rate = workbook_add_format(book);
    format_set_num_format(f.rate, "#,##0.00####");
    f.date = workbook_add_format(book);
    format_set_num_format(f.date, "dd.mm.yyyy");
    f.bold = workbook_add_format(book);
    format_set_bold(f.bold);
    f.totalAmount = workbook_add_format(book);
    format_set_bold(f.totalAmount);
    format_set_top(f.totalAmount, LXW_BORDER_THIN);
    format_set_num_format(f.totalAmount, "#,##0.00");
    f.note = workbook_add_format(book);
    format_set_italic(f.note);
    return f;
}

double columnWidth(const Column& column)
{
    switch (column.kind) {
    case CellKind::Date:
        return 11;
    case CellKind::Amount:
    case CellKind::Rate:
        return std::max<double>(14, double(column.title.size()) * 0.9);
    case CellKind::Text:
        break;
    }
    // The input name and the UUID run long, so they get 38.
    return column.title == u"ETTN" || column.title == u"Girdi" ? 38 : 20;
}

// Totals lines below a list: per currency, each sum a formula over the rows of that currency
// (SUMPRODUCT compares the currency exactly, where SUMIF would read "*" or "<" in it), with the
// sum the program computed as its stored result.
void writeTotals(Sheet& sheet, const Formats& f, lxw_row_t firstDataRow, lxw_row_t lastDataRow,
                 lxw_row_t totalRow, lxw_col_t labelCol, lxw_col_t currencyCol,
                 const QList<CurrencyTotal>& totals, const QList<lxw_col_t>& amountCols)
{
    // One line per currency from totalRow downward, in the order of totals. The currency is
    // written on that line so the formula can use the cell as its criterion.
    for (const CurrencyTotal& total : totals) {
        sheet.text(
            totalRow, labelCol,
            total.currency.isEmpty()
                ? QStringLiteral("Toplam (para birimi yok)")
                : QStringLiteral("Toplam (%1), %2 belge").arg(total.currency).arg(total.rows),
            f.bold);
        sheet.text(totalRow, currencyCol, total.currency, f.bold);
        const QString currencies =
            rangeName(firstDataRow, currencyCol, lastDataRow, currencyCol, true);
        const QString criterion = cellName(totalRow, currencyCol, true);
        for (lxw_col_t col : amountCols) {
            const QString values = rangeName(firstDataRow, col, lastDataRow, col, false);
            // With nine data rows, currency in column L and an amount in column N, this gives
            // "=SUMPRODUCT(($L$2:$L$10=$L$12)*N2:N10)" on sheet row 12. A column without a sum
            // stores 0 as its result.
            sheet.formula(
                totalRow, col,
                QStringLiteral("=SUMPRODUCT((%1=%2)*%3)").arg(currencies, criterion, values),
                total.sums.value(col).value_or(0), f.totalAmount);
        }
        ++totalRow;
    }
}

void writeDocuments(lxw_workbook* book, const Formats& f, const Table& table, lxw_error* error)
{
    // Row 0 holds the titles and the rows start at 1. Each cell is written by its column's kind,
    // so cells and columns must pair by index.
    Sheet sheet(workbook_add_worksheet(book, "Belgeler"), error);
    const lxw_col_t lastCol = lxw_col_t(table.columns.size() - 1);
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        const Column& column = table.columns.at(c);
        sheet.text(0, lxw_col_t(c), column.title, f.header);
        sheet.column(lxw_col_t(c), columnWidth(column));
    }
    lxw_row_t row = 1;
    for (const QList<Cell>& cells : table.cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells.at(c);
            const lxw_col_t col = lxw_col_t(c);
            switch (table.columns.at(c).kind) {
            case CellKind::Text:
                sheet.text(row, col, cell.text);
                break;
            case CellKind::Date:
                sheet.date(row, col, cell.text, f.date);
                break;
            case CellKind::Amount:
                sheet.number(row, col, cell.number, f.amount);
                break;
            case CellKind::Rate:
                sheet.number(row, col, cell.number, f.rate);
                break;
            }
        }
        ++row;
    }
    // With no rows the filter range still reaches row 1 instead of ending above its own header.
    const lxw_row_t lastDataRow = std::max<lxw_row_t>(1, row - 1);
    // The title row stays in view while scrolling.
    worksheet_freeze_panes(sheet.get(), 1, 0);
    sheet.keep(worksheet_autofilter(sheet.get(), 0, 0, lastDataRow, lastCol));
    QList<lxw_col_t> amountCols;
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        if (table.columns.at(c).kind == CellKind::Amount)
            amountCols.append(lxw_col_t(c));
    }
    // One empty line between the rows and their totals keeps the totals out of the filter.
    writeTotals(sheet, f, 1, lastDataRow, row + 1, 0, lxw_col_t(table.currencyColumn), table.totals,
                amountCols);
}

// The VAT of the rows per rate in Turkish lira: a lira document as it stands, another at its own
// exchange rate (listed below the sums), one without a rate left out of the sums (and listed).
void writeVatSummary(lxw_workbook* book, const Formats& f, const QList<LedgerRow>& rows,
                     const QList<double>& rates, lxw_error* error)
{
    // sums runs parallel to rates, which must hold every rate vatByRate gives for these rows, as
    // tableOf's vatRates of the same rows does; a rate missing there makes indexOf return -1.
    Sheet sheet(workbook_add_worksheet(book, "KDV Özeti"), error);
    struct RateSum {
        double base = 0;
        double amount = 0;
        int documents = 0;
        int converted = 0;
    };
    QList<RateSum> sums(rates.size());
    struct Converted {
        const LedgerRow* row;
        VatPart part;
    };
    QList<Converted> converted;
    QList<Converted> leftOut;
    // Each VAT part counts as a document of its rate, so a document with subtotals at 10 and 20
    // counts once on each line.
    for (const LedgerRow& row : rows) {
        const QString currency = row.amounts.currency;
        const std::optional<double> rate = row.amounts.exchangeRate;
        for (const VatPart& part : vatByRate(row)) {
            const qsizetype index = rates.indexOf(part.rate);
            if (isLira(currency)) {
                sums[index].base += part.base;
                sums[index].amount += part.amount;
                ++sums[index].documents;
            } else if (rate && *rate > 0) {
                sums[index].base += part.base * *rate;
                sums[index].amount += part.amount * *rate;
                ++sums[index].documents;
                ++sums[index].converted;
                // Keeps a pointer into rows, which stays valid for the whole function.
                converted.append({&row, part});
            } else {
                leftOut.append({&row, part});
            }
        }
    }
    const QStringList header = {QStringLiteral("KDV oranı (%)"), QStringLiteral("Matrah (TRY)"),
                                QStringLiteral("KDV (TRY)"), QStringLiteral("Belge sayısı"),
                                QStringLiteral("Dövizli belge sayısı")};
    for (qsizetype c = 0; c < header.size(); ++c) {
        sheet.text(0, lxw_col_t(c), header.at(c), f.header);
        sheet.column(lxw_col_t(c), 16);
    }
    lxw_row_t row = 1;
    for (qsizetype i = 0; i < rates.size(); ++i) {
        // The rate-less -1 line is labelled in words instead of a number.
        if (rates.at(i) < 0)
            sheet.text(row, 0, QStringLiteral("oran yok"));
        else
            sheet.number(row, 0, rates.at(i), nullptr);
        sheet.number(row, 1, tidy(sums.at(i).base), f.amount);
        sheet.number(row, 2, tidy(sums.at(i).amount), f.amount);
        sheet.number(row, 3, sums.at(i).documents, nullptr);
        sheet.number(row, 4, sums.at(i).converted, nullptr);
        ++row;
    }
    worksheet_freeze_panes(sheet.get(), 1, 0);
    sheet.text(row, 0, QStringLiteral("Toplam"), f.bold);
    double totalBase = 0;
    double totalAmount = 0;
    // The stored results add up the untidied per-rate sums and are tidied once.
    for (const RateSum& s : sums) {
        totalBase += s.base;
        totalAmount += s.amount;
    }
    // The formulas sum the per-rate lines from sheet row 2 down to the line above the total.
    const lxw_row_t last = std::max<lxw_row_t>(1, row - 1);
    sheet.formula(row, 1, QStringLiteral("=SUM(%1)").arg(rangeName(1, 1, last, 1, false)),
                  tidy(totalBase), f.totalAmount);
    sheet.formula(row, 2, QStringLiteral("=SUM(%1)").arg(rangeName(1, 2, last, 2, false)),
                  tidy(totalAmount), f.totalAmount);
    // Leaves one empty line before the notes.
    row += 2;

    // Each section advances row through the capture: a note line, a title line, one line per VAT
    // part, then an empty line. withRate adds the exchange rate and the lira values.
    auto section = [&](const QString& title, const QList<Converted>& parts, bool withRate) {
        if (parts.isEmpty())
            return;
        sheet.text(row++, 0, title, f.note);
        QStringList titles = {QStringLiteral("Belge no"), QStringLiteral("Tarih"),
                              QStringLiteral("Gönderen"), QStringLiteral("Para birimi")};
        if (withRate)
            titles << QStringLiteral("Kur");
        titles << QStringLiteral("KDV oranı (%)") << QStringLiteral("Matrah")
               << QStringLiteral("KDV");
        if (withRate)
            titles << QStringLiteral("Matrah (TRY)") << QStringLiteral("KDV (TRY)");
        for (qsizetype c = 0; c < titles.size(); ++c)
            sheet.text(row, lxw_col_t(c), titles.at(c), f.header);
        ++row;
        for (const Converted& c : parts) {
            lxw_col_t col = 0;
            sheet.text(row, col++, c.row->id);
            sheet.date(row, col++, c.row->issueDate, f.date);
            sheet.text(row, col++, c.row->sender.name);
            sheet.text(row, col++, c.row->amounts.currency);
            if (withRate)
                sheet.number(row, col++, c.row->amounts.exchangeRate, f.rate);
            if (c.part.rate < 0)
                sheet.text(row, col++, QStringLiteral("oran yok"));
            else
                sheet.number(row, col++, c.part.rate, nullptr);
            sheet.number(row, col++, tidy(c.part.base), f.amount);
            sheet.number(row, col++, tidy(c.part.amount), f.amount);
            if (withRate) {
                // Only converted parts come here, and each has a positive rate, so the 0 fallback
                // is not reached.
                const double rate = c.row->amounts.exchangeRate.value_or(0);
                sheet.number(row, col++, tidy(c.part.base * rate), f.amount);
                sheet.number(row, col++, tidy(c.part.amount * rate), f.amount);
            }
            ++row;
        }
        ++row;
    };
    section(QStringLiteral("* Dövizli belgeler: kendi kurlarıyla TRY'ye çevrilip yukarıdaki "
                           "toplamlara katıldı"),
            converted, true);
    section(QStringLiteral("* Kuru yazılmamış dövizli belgeler: TRY'ye çevrilemedi, yukarıdaki "
                           "toplamlara katılmadı"),
            leftOut, false);
}

// One line per withholding part, not per document, with its sender and currency. kBase, kAmount
// and kCurrency must match the positions of their titles in header.
void writeWithholding(lxw_workbook* book, const Formats& f, const QList<LedgerRow>& rows,
                      lxw_error* error)
{
    Sheet sheet(workbook_add_worksheet(book, "Tevkifat"), error);
    const QStringList header = {QStringLiteral("Belge no"),   QStringLiteral("Tarih"),
                                QStringLiteral("Gönderen"),   QStringLiteral("Gönderen VKN/TCKN"),
                                QStringLiteral("Vergi kodu"), QStringLiteral("Vergi adı"),
                                QStringLiteral("Oran (%)"),   QStringLiteral("Matrah"),
                                QStringLiteral("Tutar"),      QStringLiteral("Para birimi")};
    constexpr lxw_col_t kBase = 7;
    constexpr lxw_col_t kAmount = 8;
    constexpr lxw_col_t kCurrency = 9;
    for (qsizetype c = 0; c < header.size(); ++c) {
        sheet.text(0, lxw_col_t(c), header.at(c), f.header);
        // The sender and tax name columns, 2 and 5, are the wide ones.
        sheet.column(lxw_col_t(c), c == 2 || c == 5 ? 30 : 14);
    }
    QList<CurrencyTotal> totals;
    lxw_row_t row = 1;
    for (const LedgerRow& r : rows) {
        for (const TaxPart& part : r.amounts.withholding) {
            sheet.text(row, 0, r.id);
            sheet.date(row, 1, r.issueDate, f.date);
            sheet.text(row, 2, r.sender.name);
            sheet.text(row, 3, r.sender.id);
            sheet.text(row, 4, part.code);
            sheet.text(row, 5, part.name);
            sheet.number(row, 6, part.percent, nullptr);
            sheet.number(row, kBase, part.base, f.amount);
            sheet.number(row, kAmount, part.amount, f.amount);
            sheet.text(row, kCurrency, r.amounts.currency);
            ++row;
            const QString currency = r.amounts.currency.trimmed();
            auto total = std::find_if(totals.begin(), totals.end(), [&](const CurrencyTotal& t) {
                return t.currency == currency;
            });
            if (total == totals.end()) {
                // Each currency's sums list is as long as the header, and only the base and amount
                // slots are filled; a missing base or amount adds 0 while its cell stays empty.
                totals.append(
                    CurrencyTotal{currency, 0, QList<std::optional<double>>(header.size())});
                total = totals.end() - 1;
            }
            ++total->rows;
            // Tidied after each addition, unlike the Belgeler totals, which are tidied once at the
            // end.
            total->sums[kBase] = tidy(total->sums.at(kBase).value_or(0) + part.base.value_or(0));
            total->sums[kAmount] =
                tidy(total->sums.at(kAmount).value_or(0) + part.amount.value_or(0));
        }
    }
    const lxw_row_t lastDataRow = std::max<lxw_row_t>(1, row - 1);
    worksheet_freeze_panes(sheet.get(), 1, 0);
    sheet.keep(worksheet_autofilter(sheet.get(), 0, 0, lastDataRow, lxw_col_t(header.size() - 1)));
    // Totals start one empty line below the data, labelled in column 0 and matched on the currency
    // column.
    writeTotals(sheet, f, 1, lastDataRow, row + 1, 0, kCurrency, totals, {kBase, kAmount});
}

} // namespace

// Fails before anything is written when the rows would not fit. After that, every step's error is
// kept and reported once, after the workbook is closed.
Result<QByteArray> workbookBytes(const QList<LedgerRow>& rows)
{
    // The rows, an empty line and a totals line per currency must fit on a sheet.
    if (rows.size() + 2 + rows.size() >= qsizetype(LXW_ROW_MAX))
        return Failure(
            QStringLiteral("XLSX bir sayfada en çok %1 belge tutar").arg(LXW_ROW_MAX / 2 - 2));
    // The folder and the file in it are removed when folder goes out of scope, after the bytes
    // have been read.
    QTemporaryDir folder;
    if (!folder.isValid())
        return Failure(
            QStringLiteral("geçici klasör açılamadı. Ayrıntı: %1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("liste.xlsx"));
    const QByteArray fileName = QFile::encodeName(path);
    // libxlsxwriter's own temporary files go into the same folder; tmpdir must live until
    // workbook_close, which it does as a local.
    QByteArray tmpdir = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (!book)
        return Failure(QStringLiteral("çalışma kitabı oluşturulamadı"));

    lxw_error error = LXW_NO_ERROR;
    const Formats formats = makeFormats(book);
    // Built once, and its vatRates feed the VAT sheet, which gives writeVatSummary the rates it
    // needs.
    const Table table = tableOf(rows);
    writeDocuments(book, formats, table, &error);
    writeVatSummary(book, formats, rows, table.vatRates, &error);
    const bool anyWithholding = std::any_of(rows.begin(), rows.end(), [](const LedgerRow& r) {
        return !r.amounts.withholding.isEmpty();
    });
    if (anyWithholding)
        writeWithholding(book, formats, rows, &error);
    const lxw_error closed = workbook_close(book); // frees the workbook
    // workbook_close runs even after an earlier error, so the workbook is always freed; its own
    // error counts only when nothing failed before.
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        return Failure(QStringLiteral("çalışma kitabı yazılamadı. Ayrıntı: %1")
                           .arg(QString::fromUtf8(lxw_strerror(error))));
    // The file is read back with kMaxWorkbookBytes as the limit.
    return readFile(path, kMaxWorkbookBytes);
}

} // namespace brisolt::ledger
