#pragma once

#include <QFont>
#include <QString>

class QLabel;

// A label's plain text as QLabel draws it: a carriage return as a blank.
QString AsDrawn(const QString& text);

// The text in the lines a box of this width wraps it into at this font, a
// new line where the box wrapped it: shown in these lines at any scale, it
// reads as laid out, where scaled fonts and boxes round apart and would wrap
// it elsewhere.
QString WrappedAt(const QString& text, const QFont& font, int width);

// A label as wide as its text at its font, a fraction of a pixel the text
// reaches into included; an empty label keeps the width of one blank, as a
// text of its own.
void SizeToText(QLabel* label);
