/*
 * Works out a palette's colours once, in the constructor, and keeps them as background and text
 * pairs. Every decision rests on the contrast ratio, computed from relative luminance. A colour
 * that fails its test goes through a search that changes its lightness step by step until the test
 * passes, with black or white as the last resort. The helpers read the dark flag, the text
 * contrast and the window colour, so the constructor sets those three first.
 */
#include "TColourScheme.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QColor White{0xFF, 0xFF, 0xFF};
// The window under a light palette, whatever shade of light the palette's own is.
constexpr QColor LightWindow = White;
constexpr QColor Black{0x00, 0x00, 0x00};
constexpr QColor Maroon{0x80, 0x00, 0x00};
constexpr int LightnessSteps = 255;

double Linear(int channel)
{
    const double value = channel / 255.0;
    // Channels 0 to 10 take the straight piece (10 / 255 is 0.039), 11 and up the power curve.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double LeastContrast(const QColor& colour, std::initializer_list<QColor> others)
{
    // 21 is the highest ratio there is, so an empty list sets no limit.
    double least = 21;
    for (const QColor& other : others)
        least = std::min(least, TColourScheme::Contrast(colour, other));
    return least;
}

QColor WithLightness(const QColor& colour, float lightness)
{
    const QColor hsl = colour.toHsl();
    // A grey has hue -1, which fromHslF accepts, so it moves through greys only.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(lightness, 0.0f, 1.0f)).toRgb();
}

double BestTextContrast(const QColor& background)
{
    return std::max(TColourScheme::Contrast(background, Black), TColourScheme::Contrast(background, White));
}

// The nearest lightness of the colour's hue that `accept` takes; of two equally
// near, the one that `score` rates higher. Invalid where none is taken.
template <typename TAccept, typename TScore>
QColor NearestShade(const QColor& wanted, TAccept accept, TScore score)
{
    const float lightness = wanted.toHsl().lightnessF();
    // Starts at 1, as the callers have already turned the wanted colour down. 255 steps reach both
    // ends of the range from any start: from 0.5 the first pair is about 0.496 and 0.504.
    for (int step = 1; step <= LightnessSteps; ++step) {
        const float offset = static_cast<float>(step) / LightnessSteps;
        QColor best;
        double bestScore = 0;
        for (const float candidate : {lightness - offset, lightness + offset}) {
            if (candidate < 0 || candidate > 1)
                continue;
            const QColor colour = WithLightness(wanted, candidate);
            if (!accept(colour))
                continue;
            const double rated = score(colour);
            // Contrast scores are at least 1, so any accepted shade beats the initial 0. On an
            // equal score the darker one stays, as it is tried first.
            if (rated > bestScore) {
                best = colour;
                bestScore = rated;
            }
        }
        if (best.isValid())
            return best;
    }
    return {};
}

} // namespace

double TColourScheme::Contrast(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

bool TColourScheme::IsRed(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    const int hue = hsv.hsvHue();
    // Hue wraps at 360, so 350 to 359 count as well as 0 to 10. A grey's hue of -1 passes this
    // test too; the saturation test turns it away.
    return (hue <= RedHueSlack || hue >= 360 - RedHueSlack) && hsv.hsvSaturationF() >= RedLeastSaturation
        && hsv.valueF() >= RedLeastValue;
}

QColor TColourScheme::TextOn(const QColor& background, const QColor& preferred, double least)
{
    if (Contrast(preferred, background) >= least)
        return preferred;
    return Contrast(Black, background) >= Contrast(White, background) ? Black : White;
}

QColor TColourScheme::DistinctFrom(const QColor& wanted, std::initializer_list<QColor> others) const
{
    const QColor& blank = FWindow.Background;
    // Applies to the wanted colour only: a mended shade must reach MinCardContrast from the blanks
    // under either palette.
    const double keptFromBlank = FDark ? MinCardContrast : MinBlankContrast;
    if (Contrast(wanted, blank) >= keptFromBlank && LeastContrast(wanted, others) >= MinCardContrast
        && Readable(wanted))
        return wanted;
    const auto clearance = [&](const QColor& colour) { return std::min(Contrast(colour, blank), LeastContrast(colour, others)); };
    // With white text on a black window the text contrast is 7. Pure red offers only 5.25 with
    // black text and 4.0 with white, so the search darkens it to about #B50000, where white
    // reaches 7.1.
    const QColor shade = NearestShade(
        wanted, [&](const QColor& colour) { return clearance(colour) >= MinCardContrast && Readable(colour); }, clearance);
    if (shade.isValid())
        return shade;
    return clearance(Black) >= clearance(White) ? Black : White;
}

QColor TColourScheme::ReadableFace(const QColor& face) const
{
    if (Readable(face))
        return face;
    const QColor shade = NearestShade(face, [this](const QColor& colour) { return Readable(colour); }, BestTextContrast);
    return shade.isValid() ? shade : Black;
}

bool TColourScheme::Readable(const QColor& colour) const
{
    // The ratios against black and white multiply to 21, so the better one is at least 4.58 and
    // passes 4.5 on any colour. At 7, luminances between 0.10 and 0.30 fail.
    return BestTextContrast(colour) >= FTextContrast;
}

TColourScheme::TColourScheme(const QPalette& system)
{
    const QColor window = system.color(QPalette::Active, QPalette::Window);
    const QColor text = system.color(QPalette::Active, QPalette::WindowText);
    const QColor button = system.color(QPalette::Active, QPalette::Button);
    FDark = Luminance(window) < Luminance(text);
    FTextContrast = FDark && Contrast(text, window) >= HighTextContrast ? HighTextContrast : MinTextContrast;
    const QColor background = FDark ? window : LightWindow;
    FWindow = {background, TextOn(background, text, FTextContrast)};
    // Red where its text can be read on it, else a darker or lighter red.
    const QColor error = DistinctFrom(WrongAnswerRed, {});
    FError = CardOf(error, text);
    // Each card avoids those settled before it, so red has first claim and the answer colour gives
    // way to both others.
    const QColor expression = DistinctFrom(button, {error});
    FExpression = CardOf(expression, text);
    FAnswer = CardOf(DistinctFrom(InactiveCaption, {error, expression}), text);
    // A style lifts a dark button face towards grey as it paints it (Fusion by
    // a fifth and more), which would take the text below the palette's own
    // pairing; the window's colour keeps it.
    const QColor face = FDark ? background : ReadableFace(button);
    FButton = {face, TextOn(face, system.color(QPalette::Active, QPalette::ButtonText), FTextContrast)};
    // On white, maroon stands at about 10.9 and stays; on black it has 1.9 and becomes white.
    FHelpTitle = TextOn(background, Maroon, FTextContrast);
}

TColourPair TColourScheme::CardOf(const QColor& background, const QColor& text) const
{
    return {background, TextOn(background, text, FTextContrast)};
}

TColourPair TColourScheme::Card(TCardColour colour) const
{
    switch (colour) {
    case TCardColour::ExpressionColour: return FExpression;
    case TCardColour::AnswerColour: return FAnswer;
    case TCardColour::ErrorColour: return FError;
    }
    // Reached only by a value outside the three cases.
    return FError;
}
