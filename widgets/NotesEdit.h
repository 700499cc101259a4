#pragma once

#include <QPlainTextEdit>

namespace brisolt {

// The multi-line box of the bottom notes. A tab typed into the notes would reach the page as an
// invisible character, so Tab and Shift+Tab move the focus as in every other field; Ctrl+Tab
// types a tab for the rare user who wants one.
class NotesEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit NotesEdit(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace brisolt
