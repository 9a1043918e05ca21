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
// hands Qt (light, dark or high contrast): the window stays white; a colour
// the system supplies is kept where it is readable and distinct, and only
// what is not is mended. Every text reaches AA contrast on its background,
// and the card colours stay apart from one another and from the white blanks.
class TColourScheme {
public:
    static constexpr double MinTextContrast = 4.5; // WCAG 2.1 AA for normal text
    static constexpr double MinCardContrast = 1.2; // card colours apart from one another
    // A card colour from the white blanks: as far as a stock light button face
    // stands (Qt's #EFEFEF 1.15 : 1, Windows' #F0F0F0 1.14 : 1), which the
    // default palette's cards keep.
    static constexpr double MinBlankContrast = 1.135;

    explicit TColourScheme(const QPalette& system);

    TColourPair Window() const { return FWindow; }       // the window, the task panels, blanks, counters, help
    TColourPair Card(TCardColour colour) const;          // a card in the drill's colour
    TColourPair Button() const { return FButton; }       // push buttons: the style's face with readable text
    QColor HelpTitle() const { return FHelpTitle; }      // the help overlay's title, on the window's white

    // The WCAG 2.1 contrast ratio of two opaque colours, 1 to 21.
    static double Contrast(const QColor& a, const QColor& b);
    // The preferred text colour where it reaches AA on the background, else black or white, whichever is higher.
    static QColor TextOn(const QColor& background, const QColor& preferred);
    // The wanted card colour where it stands MinBlankContrast from white and MinCardContrast from each of
    // the others; else the nearest colour of its hue, lighter or darker, that stands MinCardContrast from
    // all of them, white included.
    static QColor DistinctFrom(const QColor& wanted, std::initializer_list<QColor> others);

private:
    TColourPair FWindow;
    TColourPair FExpression;
    TColourPair FAnswer;
    TColourPair FError;
    TColourPair FButton;
    QColor FHelpTitle;
};
