/*
 * A line edit with a folder-icon action at its trailing edge whose trigger is passed on as
 * buttonClicked.
 */
#include "ui/PictureEdit.h"

#include <QAction>
#include <QStyle>

namespace brisolt
{

PictureEdit::PictureEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button =
        addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("Resim seç"));
    connect(m_button, &QAction::triggered, this, &PictureEdit::buttonClicked);
}

} // namespace brisolt
