/*
 * Shows the checks of the list's current document in read-only text and runs the background checks
 * of the list's readable rows. The constructor stores each verdict in the list model as it
 * arrives. The text is refreshed only when that verdict belongs to the current row. start() hands
 * every row whose status is Done to the checker, and stop() cancels it and clears the text.
 * showCurrent() follows the list's current row.
 */
#include "ui/DocumentCheckPanel.h"

#include "viewer/DocumentListModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace brisolt {

DocumentCheckPanel::DocumentCheckPanel(DocumentListModel* model, DocumentFilterModel* shown,
                                       QAbstractItemView* list, QWidget* parent)
    : QPlainTextEdit(parent), m_model(model), m_shown(shown), m_list(list),
      m_checking(new DocumentChecking(this))
{
    setObjectName(QStringLiteral("txtDogrulama"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The panel is at most seven of its own text lines tall.
    setMaximumHeight(fontMetrics().lineSpacing() * 7);
    connect(m_checking, &DocumentChecking::checked, this, [this](const DocumentCheck& check) {
        m_model->setCheck(check);
        const QModelIndex current = m_list->currentIndex();
        // The list shows the filter model, so its index is mapped to a source row before comparing
        // it with the verdict's row.
        if (current.isValid() && m_shown->mapToSource(current).row() == check.row)
            showCurrent();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DocumentCheckPanel::showCurrent);
}

void DocumentCheckPanel::start()
{
    QList<DocumentChecking::Item> items;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ListedDocument& d = m_model->document(row);
        // Unreadable rows are never checked; showCurrent() gives them a fixed note instead.
        if (d.status == Status::Done)
            items.append({row, d.input, d.summary.number});
    }
    m_checking->start(items);
    showCurrent();
}

void DocumentCheckPanel::stop()
{
    m_checking->cancel();
    clear();
}

void DocumentCheckPanel::showCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        clear();
        return;
    }
    const int row = m_shown->mapToSource(current).row();
    // A mapping can yield a row outside the model, such as -1, which is treated like no selection.
    if (row < 0 || row >= m_model->rowCount()) {
        clear();
        return;
    }
    if (m_model->document(row).status != Status::Done) {
        setPlainText(QStringLiteral("Bu belge doğrulanmaz: gösterilebilecek bir belge değil."));
        return;
    }
    // A null check means no verdict yet; the text then says whether checking is still running.
    const DocumentCheck* check = m_model->check(row);
    if (check)
        setPlainText(check->lines.join(u'\n'));
    else
        setPlainText(m_checking->isRunning() ? QStringLiteral("Belge doğrulanıyor…")
                                             : QStringLiteral("Belge henüz doğrulanmadı."));
}

} // namespace brisolt
