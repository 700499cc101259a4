/*
 * Builds named flat buttons in bold Arial with the hand cursor, marked by a flatButton property
 * that a style sheet can select on.
 */
#include "widgets/WidgetBuilding.h"

#include <QFont>
#include <QPushButton>

namespace brisolt::ui {

QPushButton* flatButton(const char* caption, const char* name, QWidget* parent, int pointSize)
{
    auto* button = named(new QPushButton(text(caption), parent), name);
    button->setFlat(true);
    button->setProperty("flatButton", true);
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace brisolt::ui
