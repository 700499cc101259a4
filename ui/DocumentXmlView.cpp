/*
 * Shows a document's XML read-only, with a find field. showDocument raises m_generation, empties
 * the view and has a documentPool() thread read, indent and fold the text, handing the pair back
 * through a QPromise whose watcher calls setShown unless a newer request came. setShown feeds the
 * text in through appendNextPart, one part per event-loop turn; after the last part it clears
 * m_loading, reruns search and emits xmlShown. search lists every match of the folded needle in
 * the folded copy, select puts the selection on one, and highlightVisible colours only the matches
 * on screen, again on each scroll and resize.
 */
#include "ui/DocumentXmlView.h"

#include "base/WorkThreads.h"
#include "documents/TurkishFormats.h"
#include "widgets/WidgetBuilding.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace brisolt {

namespace {

// The text goes into the view this many characters at a time, each part in a turn of the event
// loop of its own: the view lays out what it is given, and a long document at once would hold
// the window for as long as that takes.
constexpr qsizetype kPartChars = 64 * 1024;

using ui::named;
using ui::text;

// Shift+Enter in the find field steps back.
class ShiftEnterFilter : public QObject
{
public:
    ShiftEnterFilter(QObject* parent, std::function<void()> back)
        : QObject(parent), m_back(std::move(back))
    {
    }

protected:
    // Calls m_back and swallows Shift+Return or Shift+Enter, so the field never sees the key and
    // its returnPressed, wired to findNext, does not fire as well; every other event passes on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // A KeyPress event is a QKeyEvent, so the cast holds.
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers().testFlag(Qt::ShiftModifier)) {
                m_back();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_back;
};

} // namespace

// Builds the find row above the hidden note and the text view, and wires the field, buttons and
// shortcuts; the closing search() sets the empty state, with both buttons disabled and no count.
DocumentXmlView::DocumentXmlView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlXmlGorunum"));
    auto* findLabel = named(new QLabel(text("Ara:"), this), "lblXmlAra");
    m_find = named(new QLineEdit(this), "edtXmlAra");
    m_find->setPlaceholderText(text("XML içinde ara"));
    m_find->setClearButtonEnabled(true);
    findLabel->setBuddy(m_find);
    m_previous = named(new QPushButton(text("Önceki"), this), "btnXmlOnceki");
    m_next = named(new QPushButton(text("Sonraki"), this), "btnXmlSonraki");
    m_found = named(new QLabel(this), "lblXmlBulunan");
    m_note = named(new QLabel(this), "lblXmlNotu");
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_note->setContentsMargins(6, 2, 6, 2);
    m_note->hide();
    m_text = named(new QPlainTextEdit(this), "edtXmlMetni");
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // No undo steps are recorded for the read-only text, so the large parts appended later are not
    // kept a second time in an undo stack.
    m_text->setUndoRedoEnabled(false);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(6, 3, 6, 3);
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    findRow->addWidget(m_previous);
    findRow->addWidget(m_next);
    findRow->addWidget(m_found);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(findRow);
    layout->addWidget(m_note);
    layout->addWidget(m_text, 1);

    // Every edit of the field reruns search over the whole folded text; Enter steps forward.
    connect(m_find, &QLineEdit::textChanged, this, &DocumentXmlView::search);
    connect(m_find, &QLineEdit::returnPressed, this, &DocumentXmlView::findNext);
    // Installed on the field itself, so Shift+Enter is caught before the field handles it.
    m_find->installEventFilter(new ShiftEnterFilter(this, [this] { findPrevious(); }));
    connect(m_next, &QPushButton::clicked, this, &DocumentXmlView::findNext);
    connect(m_previous, &QPushButton::clicked, this, &DocumentXmlView::findPrevious);
    // These shortcuts fire only while the focus is in this view or one of its children, not
    // elsewhere in the window.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::FindNext, &DocumentXmlView::findNext);
    shortcut(QKeySequence::FindPrevious, &DocumentXmlView::findPrevious);
    shortcut(QKeySequence::Find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    // Only the matches on screen are highlighted: a search for one letter in a long document
    // finds hundreds of thousands.
    connect(m_text->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DocumentXmlView::highlightVisible);
    // Resizes of the viewport reach this object's eventFilter.
    m_text->viewport()->installEventFilter(this);
    search();
}

void DocumentXmlView::showDocument(const InputDocument& input)
{
    // Each request takes a new generation; the watcher's finished handler and any appendNextPart
    // still queued compare against it and drop themselves once a newer request has come.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_pending.clear();
    m_text->clear();
    // The folded copy goes too, so the search() below finds no matches in text that is no longer
    // shown.
    m_folded.clear();
    m_note->setText(text("XML hazırlanıyor…"));
    m_note->show();
    search();
    // The watcher lives here; the pool's thread only fulfils the promise. The text is indented
    // and folded for searching there.
    using Prepared = std::pair<ShownXml, QString>;
    // Shared so that the pool task and this function both hold the promise; the last holder to let
    // go frees it.
    auto promise = std::make_shared<QPromise<Prepared>>();
    // A child of this view, so it is deleted with the view even if no answer arrives.
    auto* watcher = new QFutureWatcher<Prepared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        // deleteLater rather than delete, since the watcher is still emitting this signal.
        watcher->deleteLater();
        // A stale generation, or a promise finished without a result, leaves the view as it is.
        if (generation != m_generation || watcher->future().resultCount() == 0)
            return;
        const Prepared prepared = watcher->future().result();
        setShown(prepared.first, prepared.second);
    });
    watcher->setFuture(promise->future());
    promise->start();
    // input is captured by value, so the task works on its own copy; nothing in the task touches a
    // widget.
    documentPool().start([promise, input] {
        ShownXml shown = documentXml(input);
        QString folded = searchFolded(shown.text);
        // finish() makes the watcher emit finished in this object's thread, where the handler
        // above runs.
        promise->addResult(Prepared(std::move(shown), std::move(folded)));
        promise->finish();
    });
}

void DocumentXmlView::showNote(const QString& note)
{
    // Raising the generation drops any read or part-feeding still under way for an earlier
    // document; the empty text then runs through setShown and appendNextPart at once, ending in
    // xmlShown.
    ++m_generation;
    ShownXml shown;
    shown.note = note;
    setShown(shown, QString());
}

// m_folded takes the whole folded text at once while the view fills in parts; m_pendingAt counts
// how much of m_pending has gone in.
void DocumentXmlView::setShown(const ShownXml& shown, const QString& folded)
{
    m_loading = true;
    m_text->clear();
    m_note->setText(shown.note);
    // The note label shows only when there is a note.
    m_note->setVisible(!shown.note.isEmpty());
    m_pending = shown.text;
    m_pendingAt = 0;
    m_folded = folded;
    // The first part goes in during this call; the rest follow through queued timers.
    appendNextPart(m_generation);
}

void DocumentXmlView::appendNextPart(quint64 generation)
{
    // A timer queued for an earlier request finds a newer generation and stops, so two texts never
    // interleave in the view.
    if (generation != m_generation)
        return;
    if (m_pendingAt < m_pending.size()) {
        // A part ends after a whole line where there is one.
        qsizetype end = std::min(m_pending.size(), m_pendingAt + kPartChars);
        // The last part takes all that is left; only an inner part is cut back to a line end.
        if (end < m_pending.size()) {
            const qsizetype newline = m_pending.lastIndexOf(QLatin1Char('\n'), end - 1);
            // With no newline inside the part, one line longer than kPartChars, the part keeps its
            // full length and ends mid-line.
            if (newline >= m_pendingAt)
                end = newline + 1;
        }
        // Appends at the end of the document without moving the view's own cursor.
        QTextCursor cursor(m_text->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(m_pending.mid(m_pendingAt, end - m_pendingAt));
        m_pendingAt = end;
        if (m_pendingAt < m_pending.size()) {
            // A zero-delay single shot queues the next part behind pending events, so painting and
            // input are handled between parts; the generation rides along to notice a newer
            // request.
            QTimer::singleShot(0, this, [this, generation] { appendNextPart(generation); });
            return;
        }
    }
    // Reached when all text is in, or at once for an empty text.
    m_pending.clear();
    m_pendingAt = 0;
    m_loading = false;
    // With the cursor at position 0, the search that follows selects the first match.
    m_text->moveCursor(QTextCursor::Start);
    search();
    emit xmlShown();
}

void DocumentXmlView::search()
{
    // The needle is folded the same way as the text, so a position in m_folded is a position in
    // the view.
    const QString needle = searchFolded(m_find->text());
    m_matches.clear();
    m_needleLength = int(needle.size());
    if (!needle.isEmpty()) {
        // Matches do not overlap: each next search starts after the whole previous match, so "aa"
        // in "aaaa" gives positions 0 and 2.
        for (qsizetype at = m_folded.indexOf(needle); at >= 0;
             at = m_folded.indexOf(needle, at + needle.size()))
            m_matches.append(int(at));
    }
    m_previous->setEnabled(!m_matches.isEmpty());
    m_next->setEnabled(!m_matches.isEmpty());
    if (m_matches.isEmpty()) {
        m_current = -1;
        // "Bulunamadı" appears only for a typed needle once loading is over; while loading the
        // count stays empty.
        m_found->setText(needle.isEmpty() || m_loading ? QString() : text("Bulunamadı"));
        highlightVisible();
        return;
    }
    // While typing, the match stays where it was when it still matches, else the next one.
    const int from = m_text->textCursor().selectionStart();
    const auto it = std::lower_bound(m_matches.cbegin(), m_matches.cend(), from);
    select(it == m_matches.cend() ? 0 : int(it - m_matches.cbegin()));
}

void DocumentXmlView::findNext()
{
    // Wraps from the last match to the first; with none selected (-1) it starts at the first. With
    // 3 matches and m_current 2, (2 + 1) % 3 gives 0.
    if (!m_matches.isEmpty())
        select(m_current < 0 ? 0 : (m_current + 1) % int(m_matches.size()));
}

void DocumentXmlView::findPrevious()
{
    // Wraps from the first match, or from none, to the last: with 3 matches and m_current 0 or -1
    // it selects 2.
    if (!m_matches.isEmpty())
        select(m_current <= 0 ? int(m_matches.size()) - 1 : m_current - 1);
}

// Expects match to be a valid index into m_matches; selects that match's m_needleLength
// characters, centres them and shows the 1-based count, as "2 / 7".
void DocumentXmlView::select(int match)
{
    m_current = match;
    QTextCursor cursor(m_text->document());
    cursor.setPosition(m_matches.at(match));
    cursor.setPosition(m_matches.at(match) + m_needleLength, QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
    m_text->centerCursor();
    m_found->setText(text("%1 / %2").arg(match + 1).arg(m_matches.size()));
    // Repainted so the newly current match gets the stronger colour.
    highlightVisible();
}

void DocumentXmlView::highlightVisible()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (!m_matches.isEmpty()) {
        // The block at the viewport's top edge and the one at its bottom edge bound the visible
        // range, taking whole blocks at both ends.
        const int first = m_text->cursorForPosition(QPoint(0, 0)).block().position();
        const QTextBlock lastBlock =
            m_text->cursorForPosition(QPoint(0, m_text->viewport()->height())).block();
        // One past the end of the bottom block, its separator included.
        const int last = lastBlock.position() + lastBlock.length();
        QTextCharFormat format;
        format.setBackground(QColor(255, 230, 120));
        QTextCharFormat currentFormat;
        currentFormat.setBackground(QColor(255, 150, 50));
        // Starting from first - m_needleLength takes in a match that begins above the top block
        // and runs into it: with first 1000 and a needle of 5, the search starts at 995. The loop
        // stops at the first match at or after last.
        for (auto it =
                 std::lower_bound(m_matches.cbegin(), m_matches.cend(), first - m_needleLength);
             it != m_matches.cend() && *it < last; ++it) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(m_text->document());
            selection.cursor.setPosition(*it);
            selection.cursor.setPosition(*it + m_needleLength, QTextCursor::KeepAnchor);
            // Compared by position, the current match gets the orange format and every other one
            // the yellow.
            const bool current = m_current >= 0 && *it == m_matches.at(m_current);
            selection.format = current ? currentFormat : format;
            selections.append(selection);
        }
    }
    // Kept for highlightedCount().
    m_highlighted = int(selections.size());
    // Replaces the whole set; an empty list removes every highlight.
    m_text->setExtraSelections(selections);
}

bool DocumentXmlView::eventFilter(QObject* watched, QEvent* event)
{
    // A taller view shows more lines, and more matches to highlight.
    if (watched == m_text->viewport() && event->type() == QEvent::Resize)
        highlightVisible();
    // The event always passes on, so the viewport still handles its resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace brisolt
