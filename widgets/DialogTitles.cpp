/*
 * Widens dialogs as they are shown so that their titles fit. An event filter on the application
 * measures each titled top-level dialog's title with titleBarWidth. It raises the dialog's minimum
 * width to that, capped at its screen's available width.
 */
#include "widgets/DialogTitles.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>

namespace brisolt {

namespace {

// The window icon and the minimise, maximise and close buttons with their margins.
constexpr int kTitleBarControls = 150;

} // namespace

int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // Example: a 9-point application font is measured at 11.25 points.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

DialogTitleWidth::DialogTitleWidth(QObject* parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

DialogTitleWidth::~DialogTitleWidth()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DialogTitleWidth::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && !dialog->windowTitle().isEmpty()) {
            int width = titleBarWidth(dialog->windowTitle());
            if (const QScreen* screen = dialog->screen())
                width = qMin(width, screen->availableGeometry().width());
            // Only raises the minimum: a dialog whose minimum is already wider keeps it, and every
            // event still goes on to the base filter.
            if (dialog->minimumWidth() < width)
                dialog->setMinimumWidth(width);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brisolt
