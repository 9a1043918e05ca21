#include "TFontRole.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int FontPixels = 19;
constexpr int FormFontPixels = 11;

// Where a Windows face is missing, the metric-compatible Liberation face that
// the package depends on stands in, whatever other faces the machine has, so
// texts and frames fall on the same pixels on every machine.
QFont FontOf(const QString& face, const QString& standIn, QFont::StyleHint hint)
{
    QFont font;
    font.setFamilies(QStringList{face, standIn});
    font.setStyleHint(hint);
    return font;
}

} // namespace

QFont FontFor(TFontRole role, qreal scale)
{
    const auto pixels = [scale](int laidOut) { return std::max(1, static_cast<int>(std::lround(laidOut * scale))); };
    if (role == TFontRole::Form) {
        QFont font = FontOf(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QFont::SansSerif);
        font.setPixelSize(pixels(FormFontPixels));
        return font;
    }
    QFont font = role == TFontRole::Heading
        ? FontOf(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QFont::Serif)
        : FontOf(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QFont::SansSerif);
    font.setPixelSize(pixels(FontPixels));
    font.setItalic(role != TFontRole::Normal);
    return font;
}
