/*
 * Builds a raised frame whose vertical layout stacks a bold, fixed-height caption label over an
 * empty body widget that callers fill; caption() reads the label's text back.
 */
#include "widgets/CaptionPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brisolt {

CaptionPanel::CaptionPanel(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);

    m_captionBar = new QLabel(caption, this);
    // The object name lets the style sheet below match only this label, not labels later placed in
    // the body.
    m_captionBar->setObjectName(QStringLiteral("captionBar"));
    QFont captionFont(QStringLiteral("Tahoma"), 10);
    captionFont.setBold(true);
    m_captionBar->setFont(captionFont);
    m_captionBar->setFixedHeight(26);
    m_captionBar->setContentsMargins(6, 0, 6, 0);
    m_captionBar->setStyleSheet(
        QStringLiteral("QLabel#captionBar { background-color: #3F4A57; color: white; }"));

    m_body = new QWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(m_captionBar);
    // Stretch factor 1 gives the body all the height beyond the 26-pixel bar.
    layout->addWidget(m_body, 1);
}

QString CaptionPanel::caption() const
{
    return m_captionBar->text();
}

} // namespace brisolt
