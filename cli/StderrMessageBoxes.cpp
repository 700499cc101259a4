/*
 * Both kinds of message box write to the stream given at construction; errors are flattened to one
 * line behind the tool's name.
 */
#include "cli/StderrMessageBoxes.h"

#include "cli/CliOutput.h"

namespace brisolt::cli {

void StderrMessageBoxes::showMessage(const QString& text)
{
    printLines(m_stream, text);
}

void StderrMessageBoxes::showError(const QString& text)
{
    printLines(m_stream, QStringLiteral("brisolt-cli: ") + oneLine(text));
}

} // namespace brisolt::cli
