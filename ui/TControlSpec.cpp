/*
 * Turns a font role and a scale into a font sized in pixels, so the text follows the layout's
 * scale.
 */
#include "TControlSpec.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FontPixels = 19;
constexpr int FormFontPixels = 11;

} // namespace

QFont FontFor(TFontRole role, qreal scale)
{
    // Qt refuses a pixel size below 1, hence the floor: 11 at 0.5 is 5.5 and rounds to 6, at 0.01
    // it rounds to 0 and becomes 1.
    const auto pixels = [scale](int laidOut) { return std::max(1, static_cast<int>(std::lround(laidOut * scale))); };
    if (role == TFontRole::Form) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(pixels(FormFontPixels));
        return font;
    }
    QFont font(role == TFontRole::Heading ? QStringLiteral("Times New Roman") : QStringLiteral("Arial"));
    font.setStyleHint(role == TFontRole::Heading ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(pixels(FontPixels));
    font.setItalic(role != TFontRole::Normal);
    return font;
}
