/*
 * A QCheckBox whose caption wraps beside the indicator. The constructor turns on height-for-width.
 * heightForWidth() and captionLineCount() measure the caption in the width that is left once
 * indicatorSpace() is taken off, and both size hints feed a fixed width into heightForWidth().
 * paintEvent() lets the style draw the indicator with an empty caption, then draws the wrapped
 * caption itself in the same leftover width.
 */
#include "widgets/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>

namespace brisolt {

namespace {
// The width sizeHint() proposes; a layout that honours height-for-width then asks heightForWidth()
// for the width it actually gives.
constexpr int kPreferredWidth = 400;
constexpr Qt::Alignment kTextAlignment = Qt::AlignLeft | Qt::AlignVCenter;
} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy, layouts would not ask heightForWidth() and the box would
    // keep its single-line height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Pixels to the left of the caption: the style's indicator width plus its indicator-to-label
// spacing. Measuring and painting both subtract it, so the wrap width they use is the same.
int WrappingCheckBox::indicatorSpace() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

int WrappingCheckBox::heightForWidth(int width) const
{
    // Clamped to 1 so a box narrower than the indicator still measures. For example, width 10 with
    // an indicator space of 20 gives 1, so the caption breaks at every word.
    const int textWidth = std::max(1, width - indicatorSpace());
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, textWidth, 0), Qt::TextWordWrap, this->text());
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // The taller of the wrapped text and the indicator, plus 4 pixels. For example, three lines of
    // 16 px against a 13 px indicator give 52.
    return std::max(text.height(), indicator) + 4;
}

int WrappingCheckBox::captionLineCount(int width) const
{
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal textWidth = std::max(1, width - indicatorSpace());
    int lines = 0;
    layout.beginLayout();
    // Each createLine() takes the next run of text that fits textWidth; it returns an invalid line
    // once the text is used up, so `lines` counts the wrapped lines, and 0 for an empty caption.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QSize WrappingCheckBox::sizeHint() const
{
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // Wide enough for eight 'M' advances after the indicator, so a squeezed layout cannot shrink
    // the caption column to nothing.
    const int width =
        indicatorSpace() + fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMM"));
    return {width, heightForWidth(width)};
}

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    // The style draws the indicator (and the focus frame) without the caption, which is then
    // drawn wrapped into the rest of the box.
    painter.drawControl(QStyle::CE_CheckBox, option);
    // Starts after indicatorSpace(), the same subtraction heightForWidth() makes, so the painted
    // lines wrap as the height was measured.
    const QRect textRect(indicatorSpace(), 0, width() - indicatorSpace(), height());
    painter.drawItemText(textRect, int(kTextAlignment) | Qt::TextWordWrap, palette(), isEnabled(),
                         caption, QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

} // namespace brisolt
