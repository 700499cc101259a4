#pragma once

#include "documents/DocumentRendering.h"
#include "viewer/DocumentChecking.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>

namespace brisolt {

// The viewer's list of documents as a table: number, date (dd.MM.yyyy), sender, kind, amount
// (right-aligned, with its currency), and the checks' verdict once it has arrived (setCheck()). A
// document that is not shown (skipped, unreadable) is named by its file, greyed, and its kind
// column says why; the tooltip holds the whole reason. Each cell also gives a sort key (SortRole):
// dates and amounts by value, texts as they read.
class DocumentListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Date, Sender, Kind, Amount, Validation, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void clear();
    void append(const QList<ListedDocument>& documents);
    const QList<ListedDocument>& documents() const { return m_documents; }
    const ListedDocument& document(int row) const { return m_documents.at(row); }
    // A row's checks: its verdict in the Validation column, its findings for the panel.
    void setCheck(const DocumentCheck& check);
    const DocumentCheck* check(int row) const;

    // What a row says in its kind column and its first column.
    static QString kindText(const ListedDocument& document);
    static QString nameText(const ListedDocument& document);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ListedDocument> m_documents;
    QHash<int, DocumentCheck> m_checks;
};

// The list as shown: sorted by any column (texts in Turkish order, dates and amounts by value;
// rows without a date or amount go last in ascending order) and filtered by the search text,
// which matches, without regard to case, the number, the sender's name, the sender's VKN or TCKN
// and the amount as shown or as written ("29.755,47", "29755,47", "29755.47").
class DocumentFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DocumentFilterModel(QObject* parent = nullptr);

    void setSearchText(const QString& text);
    const QString& searchText() const { return m_search; }

    // Whether `document` matches a search text.
    static bool matches(const ListedDocument& document, const QString& searchText);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_search;
};

} // namespace brisolt
