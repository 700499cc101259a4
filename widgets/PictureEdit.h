#pragma once

#include <QLineEdit>

class QAction;

namespace brisolt {

// A text field with a picture button at its right end. The text is a picture path that the user
// may also type or paste; the button only emits `buttonClicked`, the window decides what it does.
class PictureEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PictureEdit(QWidget* parent = nullptr);

    // The action behind the picture button (for keyboard users and tests: trigger() presses it).
    QAction* buttonAction() const { return m_button; }

signals:
    void buttonClicked();

private:
    QAction* m_button;
};

} // namespace brisolt
