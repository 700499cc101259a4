#pragma once

#include "engine/Interaction.h"

#include <QString>

#include <cstdio>

namespace brisolt::cli {

// Message boxes for the command line: every message goes to standard error at once, and the
// command goes on as it does after the user closed the box in the window.
class StderrMessageBoxes : public MessageBoxes
{
public:
    explicit StderrMessageBoxes(FILE* stream = stderr) : m_stream(stream) {}
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;

private:
    FILE* m_stream;
};

// Writes `text` to `stream` as UTF-8 followed by a line feed, with the CR and CR LF line breaks a
// message box shows turned into line feeds.
void printLines(FILE* stream, const QString& text);

// One line: line breaks of `text` become spaces.
QString oneLine(const QString& text);

} // namespace brisolt::cli
