#include "TColourScheme.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QColor White{0xFF, 0xFF, 0xFF};
constexpr QColor Black{0x00, 0x00, 0x00};
constexpr QColor Red{0xFF, 0x00, 0x00};
constexpr QColor Maroon{0x80, 0x00, 0x00};
// Light steel blue, as common desktop schemes paint an inactive title bar;
// Qt's palette has no inactive-caption role.
constexpr QColor InactiveCaption{0xBF, 0xCD, 0xDB};
constexpr int LightnessSteps = 255;

double Linear(int channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double LeastContrast(const QColor& colour, std::initializer_list<QColor> others)
{
    double least = 21;
    for (const QColor& other : others)
        least = std::min(least, TColourScheme::Contrast(colour, other));
    return least;
}

QColor WithLightness(const QColor& colour, float lightness)
{
    const QColor hsl = colour.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(lightness, 0.0f, 1.0f)).toRgb();
}

} // namespace

double TColourScheme::Contrast(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor TColourScheme::TextOn(const QColor& background, const QColor& preferred)
{
    if (Contrast(preferred, background) >= MinTextContrast)
        return preferred;
    return Contrast(Black, background) >= Contrast(White, background) ? Black : White;
}

QColor TColourScheme::DistinctFrom(const QColor& wanted, std::initializer_list<QColor> others)
{
    if (LeastContrast(wanted, others) >= MinKeptContrast)
        return wanted;
    // The nearest lightness that clears every other colour; of two equally near, the one that clears them more.
    const float lightness = wanted.toHsl().lightnessF();
    for (int step = 1; step <= LightnessSteps; ++step) {
        const float offset = static_cast<float>(step) / LightnessSteps;
        QColor best;
        double bestContrast = 0;
        for (const float candidate : {lightness - offset, lightness + offset}) {
            if (candidate < 0 || candidate > 1)
                continue;
            const QColor colour = WithLightness(wanted, candidate);
            const double contrast = LeastContrast(colour, others);
            if (contrast >= MinMovedContrast && contrast > bestContrast) {
                best = colour;
                bestContrast = contrast;
            }
        }
        if (best.isValid())
            return best;
    }
    return LeastContrast(Black, others) >= LeastContrast(White, others) ? Black : White;
}

TColourScheme::TColourScheme(const QPalette& system)
{
    const QColor text = system.color(QPalette::Active, QPalette::WindowText);
    const QColor button = system.color(QPalette::Active, QPalette::Button);
    FWindow = {White, TextOn(White, text)};
    const QColor expression = DistinctFrom(button, {White, Red});
    FExpression = {expression, TextOn(expression, text)};
    const QColor answer = DistinctFrom(InactiveCaption, {White, Red, expression});
    FAnswer = {answer, TextOn(answer, text)};
    FError = {Red, TextOn(Red, text)};
    FButton = {button, TextOn(button, system.color(QPalette::Active, QPalette::ButtonText))};
    FHelpTitle = TextOn(White, Maroon);
}

TColourPair TColourScheme::Card(TCardColour colour) const
{
    switch (colour) {
    case TCardColour::ExpressionColour: return FExpression;
    case TCardColour::AnswerColour: return FAnswer;
    case TCardColour::ErrorColour: return FError;
    }
    return FError;
}
