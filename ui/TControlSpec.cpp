#include "TControlSpec.h"

namespace {

constexpr int FontPixels = 19;
constexpr int FormFontPixels = 11;

} // namespace

QFont FontFor(TFontRole role)
{
    if (role == TFontRole::Form) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(FormFontPixels);
        return font;
    }
    QFont font(role == TFontRole::Heading ? QStringLiteral("Times New Roman") : QStringLiteral("Arial"));
    font.setStyleHint(role == TFontRole::Heading ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(FontPixels);
    font.setItalic(role != TFontRole::Normal);
    return font;
}
