#pragma once

#include <QtCore/QString>

// The source view's C++ colouring: one line at a time, into an HTML fragment
// for the light or the dark theme. Strings, numbers, keywords and a line
// comment are coloured in that order over the same text, so later passes see
// the markup of earlier ones (a keyword inside a string still gets its span).
namespace quenwick::viewer {

// Safe on any thread: the patterns are compiled once and shared.
QString HighlightSourceLine(const QString& text, bool dark);

// A line that holds code: not blank, not a comment or preprocessor line, not
// a lone brace.
bool IsCodeLine(const QString& text);

}  // namespace quenwick::viewer
