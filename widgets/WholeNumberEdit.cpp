/*
 * Implements a spin field whose text is never validated or fixed up. Stepping and the arrows'
 * enabled state both reread the number from the current text, and the optional focus-out rule
 * rewrites the text afterwards.
 */
#include "widgets/WholeNumberEdit.h"

#include "settings/DesignSettings.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace brisolt {

WholeNumberEdit::WholeNumberEdit(QWidget* parent)
    : QAbstractSpinBox(parent), m_minimum(std::numeric_limits<int>::min()),
      m_maximum(std::numeric_limits<int>::max())
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // Forwards every change of the text, typed or set, as the class's own textChanged.
    connect(lineEdit(), &QLineEdit::textChanged, this, &WholeNumberEdit::textChanged);
}

void WholeNumberEdit::setText(const QString& text)
{
    lineEdit()->setText(text);
}

void WholeNumberEdit::setStepRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

// Every text is accepted: the field holds whatever the user typed.
QValidator::State WholeNumberEdit::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

void WholeNumberEdit::fixup(QString&) const
{
}

void WholeNumberEdit::stepBy(int steps)
{
    // Adds in 64 bits, so the sum cannot overflow: text 2147483647 stepped up gives 2147483648,
    // clamped back to m_maximum. std::clamp needs m_minimum <= m_maximum.
    const qint64 next = qint64(readWholeNumber(text())) + steps;
    const int value = int(std::clamp<qint64>(next, m_minimum, m_maximum));
    lineEdit()->setText(QString::number(value));
    selectAll();
}

QAbstractSpinBox::StepEnabled WholeNumberEdit::stepEnabled() const
{
    const int value = readWholeNumber(text());
    StepEnabled enabled = StepNone;
    // Example: with range 1 to 10, value 10 enables only down and value 1 only up.
    if (value < m_maximum)
        enabled |= StepUpEnabled;
    if (value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void WholeNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    if (m_focusOutRule) {
        // The base handler runs first; setText is skipped when the rule leaves the text as it is,
        // so textChanged is not emitted.
        const QString fixed = m_focusOutRule(text());
        if (fixed != text())
            lineEdit()->setText(fixed);
    }
}

QSize WholeNumberEdit::sizeHint() const
{
    QSize size = QAbstractSpinBox::sizeHint();
    // At least seven digits wide, whatever the style's own hint.
    size.setWidth(
        std::max(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("0000000"))));
    return size;
}

} // namespace brisolt
