#pragma once

#include "settings/DesignSettings.h"

#include <QComboBox>

namespace brisolt {

// A drop-down list of a choice: it shows the Description of each item and keeps the item's Value
// as item data. Only listed items can be chosen; the list is not editable.
class ChoiceCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceCombo(QWidget* parent = nullptr);

    // Replaces the items by those of `choice` and selects its chosen position.
    void showChoice(const Choice& choice);
    // The Value of the current item.
    QString currentValue() const;
};

} // namespace brisolt
