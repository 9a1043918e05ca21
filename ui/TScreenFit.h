#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

// Where the window's frame opens on its screen, and the scale at which the
// window is laid out so that it lies whole in the screen's available area.
struct TScreenFit {
    QPoint FramePosition;
    qreal Scale = 1;

    // The scales a desktop offers, from KDE's 50 % to Windows' 500 %: a scale
    // factor beyond them is a mistake, and so is a font resolution beyond
    // them times the base resolution of 96 dots per inch.
    static constexpr qreal LeastScaleFactor = 0.5;
    static constexpr qreal GreatestScaleFactor = 5;
    static constexpr int BaseDpi = 96;

    // The frame is not known before the window is first shown: a title bar and
    // borders as the common window managers draw them. Once the window is
    // framed, its place is reckoned again by the real frame.
#ifdef Q_OS_WASM
    static constexpr QMargins AssumedFrame{}; // a page's window has no frame: its page is its screen
#else
    static constexpr QMargins AssumedFrame{4, 30, 4, 4};
#endif

    // Where the framed window fits in the area at the preferred place, it opens
    // there; where it fits elsewhere, it moves the least that makes it fit;
    // where it is larger than the area, it opens at the area's top-left, laid
    // out smaller by one factor for every length, so that it fits.
    static TScreenFit For(const QRect& area, const QSize& client, const QMargins& frame, QPoint preferred);

    // The window's fit before it is first shown: on the screen that holds its
    // place, in the frame the common window managers draw. asked: how much
    // smaller than laid out the desktop asks it to be (TakeOverShrinkingScale).
    static TScreenFit BeforeFramed(const QSize& client, qreal asked);
    // Its fit once the window manager has framed it, by the real frame.
    static TScreenFit Framed(const QScreen* screen, const QSize& client, qreal asked, const QMargins& frame);
    // The fit in an area, as at start: laid out at the scale asked for, and
    // fitted as that. An area of no size (Qt's stand-in for a screen while no
    // output is active) leaves the window as laid out at its place, until a
    // screen comes.
    static TScreenFit InArea(const QRect& area, const QSize& client, qreal asked, const QMargins& frame);
    // The fit once the screen has changed (its size, its available area, or
    // the window is on another): a window that keeps its scale and still lies
    // whole where its frame is (framePosition) stays there; any other is
    // fitted again as at start; on a screen of no size it stays as it is.
    // now: the fit it has.
    static TScreenFit Followed(const QRect& area, const QSize& client, qreal asked, const QMargins& frame,
                               const TScreenFit& now, QPoint framePosition);
    // The frame around the client area, from the two rectangles Qt reports.
    static QMargins FrameMargins(const QRect& frame, const QRect& client);

    // Qt's widgets cannot be drawn below a scale factor of 1 (a control's
    // content lands at its unscaled place, leaving the rest unpainted), so a
    // smaller QT_SCALE_FACTOR is taken out of the environment before Qt starts
    // and returned, for the window to lay itself out that much smaller
    // instead; 1 where none such is set (or one below LeastScaleFactor).
    static qreal TakeOverShrinkingScale();

    // A length of the layout at this scale, and a rectangle whose edges are
    // scaled alike, so that neighbours keep their gaps.
    int Scaled(int length) const;
    QRect Scaled(const QRect& laidOut) const;
};
