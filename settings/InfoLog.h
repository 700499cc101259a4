#pragma once

#include <QObject>
#include <QStringList>

namespace brisolt {

// The information log `mmInfo`: an append-only list of lines. It is never cleared, saved or read
// back by the program; the window shows it.
class InfoLog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void append(const QString& line);
    const QStringList& lines() const { return m_lines; }

signals:
    void lineAppended(const QString& line);

private:
    QStringList m_lines;
};

} // namespace brisolt
