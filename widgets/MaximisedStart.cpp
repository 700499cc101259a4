/*
 * Opens a window maximised and keeps it so. A filter owned by the window copies the widget's
 * maximised state onto each new native window handle it gets.
 */
#include "widgets/MaximisedStart.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace brisolt {

namespace {

class KeepMaximised : public QObject
{
public:
    explicit KeepMaximised(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget keeps its state; a new native window is told it again.
        if (watched == m_window && event->type() == QEvent::WinIdChange &&
            (m_window->windowState() & Qt::WindowMaximized) && m_window->windowHandle())
            m_window->windowHandle()->setWindowStates(m_window->windowState());
        // Returning false lets the window handle every event itself, WinIdChange included.
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void openMaximised(QWidget* window)
{
    // The filter's parent is the window, so it is deleted with it.
    window->installEventFilter(new KeepMaximised(window));
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

} // namespace brisolt
