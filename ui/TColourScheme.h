#pragma once

#include "TDrillState.h"

#include <QColor>
#include <QPalette>

#include <initializer_list>

// A background and the text drawn on it.
struct TColourPair {
    QColor Background;
    QColor Text;
};

// The window's colours, chosen by one rule from whatever palette the desktop
// hands Qt (light, dark or high contrast). Under a light palette the window is
// white; under a dark one (its window darker than its text) it takes the
// palette's window and text, so that a pupil who chose a dark screen against
// glare gets one. A colour the system supplies is kept where it is readable
// and distinct, and only what is not is mended. Every text reaches AA contrast
// on its background, AAA under a dark palette that pairs its own text and
// window at AAA; the card colours stay apart from one another and from the
// blanks, which wear the window's colour.
class TColourScheme {
public:
    static constexpr double MinTextContrast = 4.5; // WCAG 2.1 AA for normal text
    static constexpr double HighTextContrast = 7;  // WCAG 2.1 AAA for normal text
    static constexpr double MinCardContrast = 1.2; // card colours apart from one another
    // A card colour from the white blanks of a light palette: as far as a
    // stock light button face stands (Qt's #EFEFEF 1.15 : 1, Windows' #F0F0F0
    // 1.14 : 1), which the default palette's cards keep.
    static constexpr double MinBlankContrast = 1.135;
    // The light answer colour: light steel blue, as common desktop schemes paint
    // an inactive title bar; Qt's palette has no inactive-caption role.
    static constexpr QColor InactiveCaption{0xBF, 0xCD, 0xDB};
    // A wrong answer's card, where the palette leaves it readable and distinct.
    static constexpr QColor WrongAnswerRed{0xFF, 0x00, 0x00};
    // What a wrong answer's card stays, however its colour is mended: a red a
    // pupil calls red, its hue within RedHueSlack degrees of pure red, nearly
    // fully saturated and far from black (HSV).
    static constexpr int RedHueSlack = 10;
    static constexpr double RedLeastSaturation = 0.9;
    static constexpr double RedLeastValue = 0.4;
    static bool IsRed(const QColor& colour);

    explicit TColourScheme(const QPalette& system);

    TColourPair Window() const { return FWindow; }       // the window, the task panels, blanks, counters, help
    TColourPair Card(TCardColour colour) const;          // a card in the drill's colour
    // Push buttons: a light palette's face, mended only where no text reads on it; a dark palette's window.
    TColourPair Button() const { return FButton; }
    QColor HelpTitle() const { return FHelpTitle; }      // the help overlay's title, on the window's colour

    // The WCAG 2.1 contrast ratio of two opaque colours, 1 to 21.
    static double Contrast(const QColor& a, const QColor& b);
    // The preferred text colour where it reaches `least` on the background, else black or white, whichever is higher.
    static QColor TextOn(const QColor& background, const QColor& preferred, double least = MinTextContrast);

private:
    // The wanted card colour where it stands far enough from the blanks (MinBlankContrast from white ones,
    // MinCardContrast from others) and MinCardContrast from each of the others, and black or white text on
    // it reaches the scheme's text contrast; else the nearest colour of its hue, lighter or darker, that
    // stands MinCardContrast from all of them, blanks included, and carries such text.
    QColor DistinctFrom(const QColor& wanted, std::initializer_list<QColor> others) const;
    // The button face where black or white text on it reaches the scheme's text contrast, else the nearest
    // shade of it where one does.
    QColor ReadableFace(const QColor& face) const;
    // Black or white text on the colour reaches the scheme's text contrast.
    bool Readable(const QColor& colour) const;
    TColourPair CardOf(const QColor& background, const QColor& text) const;

    bool FDark;           // the window takes a dark palette's colours
    double FTextContrast; // the least contrast of every text
    TColourPair FWindow;
    TColourPair FExpression;
    TColourPair FAnswer;
    TColourPair FError;
    TColourPair FButton;
    QColor FHelpTitle;
};
