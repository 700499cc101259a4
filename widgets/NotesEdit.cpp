#include "widgets/NotesEdit.h"

#include <QKeyEvent>

namespace brisolt {

namespace {

bool isCtrlTab(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier;
}

} // namespace

NotesEdit::NotesEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

bool NotesEdit::event(QEvent* event)
{
    // Ctrl+Tab is the page controls' shortcut for the next page; inside the notes it is a tab.
    if (event->type() == QEvent::ShortcutOverride && isCtrlTab(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void NotesEdit::keyPressEvent(QKeyEvent* event)
{
    if (isCtrlTab(event) && !isReadOnly()) {
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace brisolt
