#pragma once

#include <QFrame>

class QLabel;

namespace brisolt {

// A raised panel with a caption bar across its top (no buttons in the bar) and a body below it.
// The window places it over its other controls as a floating panel.
class CaptionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CaptionPanel(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    QLabel* captionBar() const { return m_captionBar; }
    // The area below the caption bar; give it a layout and the panel's controls.
    QWidget* body() const { return m_body; }

private:
    QLabel* m_captionBar;
    QWidget* m_body;
};

} // namespace brisolt
