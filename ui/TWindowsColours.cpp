/*
 * Makes a QPalette from a table of named colours, looking up each role's colour by exact,
 * case-sensitive name; the first match wins.
 */
#include "TWindowsColours.h"

#include <cstring>

namespace {

QColor ColourNamed(std::span<const TSystemColour> colours, const char* name)
{
    for (const TSystemColour& colour : colours) {
        if (std::strcmp(colour.Name, name) == 0)
            return colour.Colour;
    }
    // A missing name stops a debug build with that name in the message; in a release build the
    // role gets an invalid colour.
    Q_ASSERT_X(false, "WindowsPalette", name);
    return {};
}

} // namespace

QPalette WindowsPalette(std::span<const TSystemColour> colours)
{
    const auto colour = [colours](const char* name) { return ColourNamed(colours, name); };
    QPalette palette;
    palette.setColor(QPalette::Window, colour("ButtonFace"));
    palette.setColor(QPalette::WindowText, colour("WindowText"));
    palette.setColor(QPalette::Base, colour("Window"));
    palette.setColor(QPalette::Text, colour("WindowText"));
    palette.setColor(QPalette::Button, colour("ButtonFace"));
    palette.setColor(QPalette::ButtonText, colour("ButtonText"));
    palette.setColor(QPalette::Light, colour("ButtonHilight"));
    palette.setColor(QPalette::Dark, colour("ButtonShadow"));
    palette.setColor(QPalette::Highlight, colour("Hilight"));
    palette.setColor(QPalette::HighlightedText, colour("HilightText"));
    palette.setColor(QPalette::Link, colour("HotTrackingColor"));
    // The calls above set every colour group, so these must follow them: in High Contrast Black
    // disabled text becomes 63, 242, 63 while active and inactive text stay 255, 255, 255.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour("GrayText"));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour("GrayText"));
    return palette;
}
