#pragma once

#include <QFont>

// The fonts of the window's texts, each by its role.
enum class TFontRole {
    Normal,    // Arial 19 px
    HelpTitle, // Arial 19 px italic, maroon
    Heading,   // Times New Roman 19 px italic
    Form,      // MS Sans Serif 11 px, the window's own
};

// The face of a font role, at a scale of its laid-out height; where the face
// is missing, the Liberation face of its metrics stands in.
QFont FontFor(TFontRole role, qreal scale = 1);
