#pragma once

#include "viewer/DocumentChecking.h"

#include <QPlainTextEdit>

class QAbstractItemView;

namespace brisolt {

class DocumentListModel;
class DocumentFilterModel;

// The viewer's findings panel (`txtDogrulama`): read-only text with the checks of the selected
// document. It owns the background checks of the list (DocumentChecking): start() checks every
// readable row, one at a time, and each verdict goes into the list model's "Doğrulama" column as
// it arrives; the panel follows the list's current row.
class DocumentCheckPanel : public QPlainTextEdit
{
    Q_OBJECT

public:
    DocumentCheckPanel(DocumentListModel* model, DocumentFilterModel* shown,
                       QAbstractItemView* list, QWidget* parent = nullptr);

    DocumentChecking* checking() const { return m_checking; }
    void setTrustedRootsFolder(const QString& folder) { m_checking->setTrustedRootsFolder(folder); }

    // Checks the model's readable rows; stop() drops what is still to come.
    void start();
    void stop();

private:
    void showCurrent();

    DocumentListModel* m_model;
    DocumentFilterModel* m_shown;
    QAbstractItemView* m_list;
    DocumentChecking* m_checking;
};

} // namespace brisolt
