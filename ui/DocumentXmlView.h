#pragma once

#include "documents/DocumentInputs.h"
#include "documents/DocumentXml.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brisolt {

// The XML view of "Belge Görüntüle": the selected document's own XML, indented and read-only
// (documentXml(): a document of an envelope under the envelope's header), with a find field
// ("Ara") whose matches are highlighted and stepped through with "Önceki" / "Sonraki" (Enter,
// Shift+Enter, F3, Shift+F3; Ctrl+F goes to the field). Matching ignores case the Turkish way
// (searchFolded(): "ışık" finds "IŞIK", "invoice" finds "INVOICE"). The XML is read and indented in
// a thread of documentPool(), so a long document never holds the window; a request made while an
// earlier one is on its way replaces it.
class DocumentXmlView : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentXmlView(QWidget* parent = nullptr);

    // Reads and shows the XML of `input`; returns at once.
    void showDocument(const InputDocument& input);
    // Shows no XML, only `note` (why there is none).
    void showNote(const QString& note);
    bool isLoading() const { return m_loading; }

    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* findField() const { return m_find; }
    // Matches of the find field's text; the one selected, -1 when none is.
    int matchCount() const { return int(m_matches.size()); }
    int currentMatch() const { return m_current; }
    // Where each match starts in the text, in order.
    const QList<int>& matchPositions() const { return m_matches; }
    // How many matches are highlighted now (those on screen).
    int highlightedCount() const { return m_highlighted; }

    void findNext();
    void findPrevious();

signals:
    // The XML of the last request is in place (or the note saying why there is none).
    void xmlShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(const ShownXml& shown, const QString& folded);
    void appendNextPart(quint64 generation);
    void search();
    void select(int match);
    void highlightVisible();

    QLineEdit* m_find = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_found = nullptr;
    QLabel* m_note = nullptr;
    QPlainTextEdit* m_text = nullptr;

    // The text folded for searching, position for position.
    QString m_folded;
    // The text still to go into the view, and how much of it has.
    QString m_pending;
    qsizetype m_pendingAt = 0;
    QList<int> m_matches;
    int m_needleLength = 0;
    int m_current = -1;
    int m_highlighted = 0;
    // Counts requests; an answer to an older one is dropped.
    quint64 m_generation = 0;
    bool m_loading = false;
};

} // namespace brisolt
