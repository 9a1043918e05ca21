#pragma once

#include "TColourScheme.h"

#include <QColor>
#include <QPalette>

#include <span>

// A Windows system colour by its name in the registry (Control Panel\Colors).
struct TSystemColour {
    const char* Name;
    QColor Colour;
};

// Windows 10's own scheme for the colours the window takes from it, where
// Wine's default scheme differs (a paler button face, a grey inactive
// caption). The light answer colour is this inactive caption.
inline constexpr TSystemColour Windows10Colours[] = {
    {"ButtonFace", {240, 240, 240}},
    {"InactiveTitle", TColourScheme::InactiveCaption},
};

// Windows' High Contrast Black, every classic system colour as its theme sets them.
inline constexpr TSystemColour HighContrastBlackColours[] = {
    {"ButtonFace", {0, 0, 0}}, {"ActiveBorder", {255, 255, 255}}, {"ActiveTitle", {0, 0, 0}},
    {"AppWorkspace", {0, 0, 0}}, {"Background", {0, 0, 0}}, {"ButtonAlternateFace", {192, 192, 192}},
    {"ButtonDkShadow", {255, 255, 255}}, {"ButtonHilight", {255, 255, 255}}, {"ButtonLight", {255, 255, 255}},
    {"ButtonShadow", {128, 128, 128}}, {"ButtonText", {255, 255, 255}}, {"GradientActiveTitle", {0, 0, 0}},
    {"GradientInactiveTitle", {0, 0, 0}}, {"GrayText", {63, 242, 63}}, {"Hilight", {26, 235, 255}},
    {"HilightText", {0, 0, 0}}, {"HotTrackingColor", {255, 255, 0}}, {"InactiveBorder", {255, 255, 255}},
    {"InactiveTitle", {0, 0, 0}}, {"InactiveTitleText", {255, 255, 255}}, {"InfoText", {255, 255, 255}},
    {"InfoWindow", {0, 0, 0}}, {"Menu", {0, 0, 0}}, {"MenuBar", {0, 0, 0}}, {"MenuHilight", {26, 235, 255}},
    {"MenuText", {255, 255, 255}}, {"Scrollbar", {0, 0, 0}}, {"TitleText", {255, 255, 255}},
    {"Window", {0, 0, 0}}, {"WindowFrame", {255, 255, 255}}, {"WindowText", {255, 255, 255}},
};

// Windows' High Contrast White: the system colours a palette is made of.
inline constexpr TSystemColour HighContrastWhiteColours[] = {
    {"Window", {255, 255, 255}}, {"WindowText", {0, 0, 0}}, {"ButtonFace", {255, 255, 255}},
    {"ButtonText", {0, 0, 0}}, {"ButtonShadow", {128, 128, 128}}, {"ButtonHilight", {255, 255, 255}},
    {"Hilight", {55, 0, 110}}, {"HilightText", {255, 255, 255}}, {"HotTrackingColor", {0, 0, 159}},
    {"GrayText", {96, 0, 0}},
};

// The palette Qt's windows platform makes of a scheme's system colours (the
// window wears the button face); each of the colours it reads must be given.
QPalette WindowsPalette(std::span<const TSystemColour> colours);
