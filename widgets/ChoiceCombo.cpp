/*
 * Fills a fixed-list combo box from a Choice, keeping each item's value as item data and selecting
 * the choice's position.
 */
#include "widgets/ChoiceCombo.h"

namespace brisolt {

ChoiceCombo::ChoiceCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void ChoiceCombo::showChoice(const Choice& choice)
{
    // With signals blocked, clear() and the first addItem emit nothing. The first item becomes
    // current at index 0, so setCurrentIndex signals only for another position.
    QSignalBlocker blocker(this);
    clear();
    for (const ChoiceItem& item : choice.items())
        addItem(item.description, item.value);
    blocker.unblock();
    setCurrentIndex(choice.position());
}

QString ChoiceCombo::currentValue() const
{
    return currentData().toString();
}

} // namespace brisolt
