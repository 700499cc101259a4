/*
 * Holds the listed documents and the checks received for their rows, and gives views each column's
 * text, sort key, alignment, colour and tooltip. Rows only grow through append() and go all at
 * once with clear(), which also drops the checks, since those are keyed by row.
 * DocumentFilterModel sorts by SortRole: dates and numbers by value, text through a Turkish
 * collator, rows without a value after those with one, and equal keys in source order. Its filter
 * compares a folded search text against the number, the sender and the amount in several
 * spellings.
 */
#include "viewer/DocumentListModel.h"

#include "documents/TurkishFormats.h"

#include <QCollator>
#include <QColor>
#include <QDir>
#include <QLocale>

namespace brisolt {

namespace {

bool isReady(const ListedDocument& d)
{
    // Only Done rows have a summary to show; skipped and failed ones are named by their file and
    // greyed.
    return d.status == Status::Done;
}

} // namespace

void DocumentListModel::clear()
{
    beginResetModel();
    m_documents.clear();
    // Checks are keyed by row, so they must go with the rows or a new list would show old
    // verdicts.
    m_checks.clear();
    endResetModel();
}

void DocumentListModel::setCheck(const DocumentCheck& check)
{
    // A check for a row the list does not have, such as one arriving after clear(), is dropped; a
    // later check for the same row replaces the earlier one.
    if (check.row < 0 || check.row >= m_documents.size())
        return;
    m_checks.insert(check.row, check);
    // Only the Validation cell of that row changes.
    const QModelIndex cell = index(check.row, Validation);
    emit dataChanged(cell, cell);
}

const DocumentCheck* DocumentListModel::check(int row) const
{
    const auto found = m_checks.constFind(row);
    // The pointer points into the hash and holds only until the next setCheck() or clear().
    return found == m_checks.constEnd() ? nullptr : &found.value();
}

void DocumentListModel::append(const QList<ListedDocument>& documents)
{
    if (documents.isEmpty())
        return;
    const int first = int(m_documents.size());
    // With 10 rows present, appending 3 announces rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + int(documents.size()) - 1);
    m_documents.append(documents);
    endInsertRows();
}

QString DocumentListModel::kindText(const ListedDocument& d)
{
    switch (d.status) {
    case Status::Done:
        // Any status other than Done or Skipped, Failed included, reads "Okunamadı".
        return d.summary.kindTitle;
    case Status::Skipped:
        return QStringLiteral("Atlandı (UBL-TR belgesi değil)");
    case Status::Failed:
        break;
    }
    return QStringLiteral("Okunamadı");
}

QString DocumentListModel::nameText(const ListedDocument& d)
{
    if (isReady(d) && !d.summary.number.isEmpty())
        return d.summary.number;
    // The last segment of the native path: on Windows "C:/a/b.xml" gives "b.xml".
    return QDir::toNativeSeparators(d.input.displayName).section(QDir::separator(), -1);
}

int DocumentListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no rows or columns.
    return parent.isValid() ? 0 : int(m_documents.size());
}

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DocumentListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end answer nothing, as do invalid indexes.
    if (!index.isValid() || index.row() >= m_documents.size())
        return QVariant();
    const ListedDocument& d = m_documents.at(index.row());
    const DocumentSummary& s = d.summary;
    switch (role) {
    case Qt::DisplayRole:
        switch (Column(index.column())) {
        case Number:
            return nameText(d);
        case Date:
            return s.displayDate();
        case Sender:
            return s.senderName;
        case Kind:
            return kindText(d);
        case Amount:
            return s.displayAmount();
        case Validation: {
            const DocumentCheck* c = check(index.row());
            return c ? c->verdict : QString();
        }
        case ColumnCount:
            break;
        }
        break;
    case SortRole:
        switch (Column(index.column())) {
        case Date:
            return s.date();
        case Amount: {
            // An amount without a numeric value gives an invalid variant, which lessThan sorts
            // after rows with one.
            const std::optional<double> value = s.amountValue();
            return value ? QVariant(*value) : QVariant();
        }
        case Validation: {
            // Not checked yet: last, as rows without a value are.
            const DocumentCheck* c = check(index.row());
            // Given as a double so lessThan compares the keys by value, not as text.
            return c ? QVariant(double(c->sortKey)) : QVariant();
        }
        default:
            // Other columns sort by the text they show.
            return data(index, Qt::DisplayRole);
        }
    case Qt::TextAlignmentRole:
        if (index.column() == Amount)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        if (!isReady(d) && (index.column() == Number || index.column() == Kind))
            return QColor(Qt::gray);
        break;
    case Qt::ToolTipRole:
        switch (Column(index.column())) {
        case Number:
            return QDir::toNativeSeparators(d.input.displayName);
        case Sender:
            // The sender's column is the one that gives way in a narrow list; its full name and
            // tax number stay a hover away.
            return s.senderTaxNumber.isEmpty()
                       ? s.senderName
                       : QStringLiteral("%1\nVKN/TCKN: %2").arg(s.senderName, s.senderTaxNumber);
        case Kind:
            // Only rows that are not ready have a reason to show.
            return isReady(d) ? QVariant() : QVariant(problemText(d.lead, d.reason));
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // The header of the amount column is right-aligned like its cells.
    if (role == Qt::TextAlignmentRole && section == Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (Column(section)) {
    case Number:
        return QStringLiteral("Belge No");
    case Date:
        return QStringLiteral("Tarih");
    case Sender:
        return QStringLiteral("Gönderen");
    case Kind:
        return QStringLiteral("Tür");
    case Amount:
        return QStringLiteral("Tutar");
    case Validation:
        return QStringLiteral("Doğrulama");
    case ColumnCount:
        break;
    }
    return QVariant();
}

DocumentFilterModel::DocumentFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Dynamic sorting re-sorts when setCheck() emits dataChanged, so a list sorted by verdict
    // places each one as it arrives.
    setSortRole(DocumentListModel::SortRole);
    setDynamicSortFilter(true);
}

void DocumentFilterModel::setSearchText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Comparing the trimmed text skips refiltering when only surrounding spaces change.
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    invalidateFilter();
}

bool DocumentFilterModel::matches(const ListedDocument& d, const QString& searchText)
{
    // The same folding is applied to the needle and to each text, so case differences do not keep
    // a match out.
    const QString needle = searchFolded(searchText.trimmed());
    if (needle.isEmpty())
        return true;
    const DocumentSummary& s = d.summary;
    const QString shownAmount = s.displayAmount();
    QString ungrouped = shownAmount;
    // Drops the grouping dots: "29.755,47" also matches as "29755,47"; payableAmount covers the
    // written form.
    ungrouped.remove(QLatin1Char('.'));
    const QStringList haystack = {DocumentListModel::nameText(d),
                                  s.number,
                                  s.senderName,
                                  s.senderTaxNumber,
                                  shownAmount,
                                  ungrouped,
                                  s.payableAmount};
    for (const QString& text : haystack) {
        if (!text.isEmpty() && searchFolded(text).contains(needle))
            return true;
    }
    return false;
}

bool DocumentFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_search.isEmpty())
        return true;
    const auto* model = qobject_cast<const DocumentListModel*>(sourceModel());
    // Without a DocumentListModel as source, or for rows it does not have, every row is kept.
    if (!model || sourceParent.isValid() || sourceRow >= model->rowCount())
        return true;
    return matches(model->document(sourceRow), m_search);
}

bool DocumentFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // An invalid date counts as no value, so undated rows go with rows that have no value.
    const bool hasA = a.isValid() && !(a.typeId() == QMetaType::QDate && !a.toDate().isValid());
    const bool hasB = b.isValid() && !(b.typeId() == QMetaType::QDate && !b.toDate().isValid());
    // Ascending, a row with a value goes before one without.
    if (hasA != hasB)
        return hasA; // rows with a value before rows without one
    // Two rows without a value keep their source order.
    if (!hasA)
        return left.row() < right.row();
    int order = 0;
    if (a.typeId() == QMetaType::QDate)
        order = a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    else if (a.typeId() == QMetaType::Double)
        order = a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
    else {
        // Built once per thread; numeric mode puts "A2" before "A10", and case is ignored.
        static thread_local QCollator collator = [] {
            QCollator c(QLocale(QLocale::Turkish, QLocale::Turkey));
            c.setNumericMode(true);
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        order = collator.compare(a.toString(), b.toString());
    }
    if (order != 0)
        return order < 0;
    // Equal keys keep the list's order.
    return left.row() < right.row();
}

} // namespace brisolt
