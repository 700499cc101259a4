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

} // namespace brisolt::cli
