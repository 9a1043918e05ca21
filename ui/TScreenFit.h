#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the window's frame opens on its screen, and the scale at which the
// window is laid out so that it lies whole in the screen's available area.
struct TScreenFit {
    QPoint FramePosition;
    qreal Scale = 1;

    // Where the framed window fits in the area at the preferred place, it opens
    // there; where it fits elsewhere, it moves the least that makes it fit;
    // where it is larger than the area, it opens at the area's top-left, laid
    // out smaller by one factor for every length, so that it fits.
    static TScreenFit For(const QRect& area, const QSize& client, const QMargins& frame, QPoint preferred);

    // A length of the layout at this scale, and a rectangle whose edges are
    // scaled alike, so that neighbours keep their gaps.
    int Scaled(int length) const;
    QRect Scaled(const QRect& laidOut) const;
};
