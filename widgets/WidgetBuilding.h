#pragma once

#include <QLatin1String>
#include <QString>

class QPushButton;
class QWidget;

// Small helpers the window's pages share when they build their controls.
namespace brisolt::ui {

// A caption written in the source as UTF-8 (the window's texts are Turkish).
inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Gives `widget` its object name (tests and the settings binding find controls by it).
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A flat toolbar or panel button: white bold Arial of `pointSize` on the window's button colour
// (the window's style sheet), with the hand cursor. It keeps its default focus policy: a click
// takes the focus, so a field being edited applies its focus-out rule before the command reads it.
QPushButton* flatButton(const char* caption, const char* name, QWidget* parent, int pointSize);

} // namespace brisolt::ui
