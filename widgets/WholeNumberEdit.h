#pragma once

#include <QAbstractSpinBox>

namespace brisolt {

// A whole-number spin field that keeps its text as typed: letters stay in the field and the
// reader of the value (readWholeNumber) takes them as 0. The arrows and the Up/Down keys step the
// number read from the text by one, within the step range. A focus-out rule, when set, rewrites
// the text when the field loses the focus (the QR size field clamps to its bounds there).
class WholeNumberEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    using FocusOutRule = QString (*)(const QString& text);

    explicit WholeNumberEdit(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setStepRange(int minimum, int maximum);
    void setFocusOutRule(FocusOutRule rule) { m_focusOutRule = rule; }

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;
    QSize sizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_minimum;
    int m_maximum;
    FocusOutRule m_focusOutRule = nullptr;
};

} // namespace brisolt
