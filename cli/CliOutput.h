#pragma once

#include <QString>

#include <cstdio>

namespace brisolt::cli {

// How brisolt-cli writes what a person reads: every text goes out as UTF-8 and is flushed at
// once, so the tool's lines and a progress line keep their order on a terminal and in a pipe.

// Writes `text` to `stream` as it is.
void printText(FILE* stream, const QString& text);

// Writes `text` to `stream` followed by a line feed, with the CR and CR LF line breaks a message
// box shows turned into line feeds.
void printLines(FILE* stream, const QString& text);

// One line: line breaks of `text` become spaces.
QString oneLine(const QString& text);

// A name as messages show it: control characters (a line feed or an escape sequence in a file
// name) written as \n, \r, \t or \xHH, so a name can neither break a message's line nor steer
// the terminal.
QString escapedName(const QString& name);

// True when `stream` is a terminal (a progress line is shown there only).
bool isTerminal(FILE* stream);

} // namespace brisolt::cli
