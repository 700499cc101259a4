/*
 * Keeps every appended line, then signals it for display.
 */
#include "settings/InfoLog.h"

namespace brisolt {

void InfoLog::append(const QString& line)
{
    m_lines.append(line);
    emit lineAppended(line);
}

} // namespace brisolt
