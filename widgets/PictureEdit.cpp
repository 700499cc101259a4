#include "widgets/PictureEdit.h"

#include <QAction>
#include <QStyle>

namespace brisolt {

PictureEdit::PictureEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button =
        addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("Resim seç"));
    // Pressing the button focuses the field first, as a click into it would: a field left by that
    // (the QR size) applies its focus-out rule before the picker runs the previews.
    connect(m_button, &QAction::triggered, this, [this] {
        setFocus(Qt::MouseFocusReason);
        emit buttonClicked();
    });
}

} // namespace brisolt
