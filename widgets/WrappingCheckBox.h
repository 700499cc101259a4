#pragma once

#include <QCheckBox>

namespace brisolt {

// A check box whose caption wraps at word boundaries to the box's width, growing as high as the
// wrapped caption needs. A click anywhere on the box, caption included, toggles it.
class WrappingCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How many lines the caption wraps to in a box `width` pixels wide.
    int captionLineCount(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int indicatorSpace() const;
};

} // namespace brisolt
