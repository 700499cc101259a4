#pragma once

#include <QObject>

class QWidget;

namespace brisolt {

// The width a window needs for the window manager to show `title` whole in its title bar: the
// title in a bold font a quarter larger than the application's (window managers draw titles
// larger and bolder than the controls' text), plus room for the icon and the three buttons.
int titleBarWidth(const QString& title);

// Keeps the titles of the program's dialogs whole: a dialog sizes itself to its contents, and a
// short text under a long title ("Tümünü PDF olarak kaydet" over a progress bar) leaves the window
// manager too narrow a title bar, which it shortens to "Tümünü …k kaydet". Installed on the
// application, it widens every dialog to titleBarWidth() of its title as it is shown (never
// beyond the screen). Owned by `parent`; removes itself with it.
class DialogTitleWidth : public QObject
{
    Q_OBJECT
public:
    explicit DialogTitleWidth(QObject* parent);
    ~DialogTitleWidth() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace brisolt
