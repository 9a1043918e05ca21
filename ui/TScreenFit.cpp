#include "TScreenFit.h"

#include "TControlSpec.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

TScreenFit TScreenFit::For(const QRect& area, const QSize& client, const QMargins& frame, QPoint preferred)
{
    const QSize framed = client.grownBy(frame);
    if (framed.width() <= area.width() && framed.height() <= area.height()) {
        const int x = std::clamp(preferred.x(), area.left(), area.left() + area.width() - framed.width());
        const int y = std::clamp(preferred.y(), area.top(), area.top() + area.height() - framed.height());
        return {{x, y}, 1};
    }
    // The frame keeps its size; only the window's own content shrinks.
    const qreal across = qreal(area.width() - frame.left() - frame.right()) / client.width();
    const qreal down = qreal(area.height() - frame.top() - frame.bottom()) / client.height();
    return {area.topLeft(), std::clamp(std::min(across, down), qreal(0.01), qreal(1))};
}

// The screen that holds the window's place at the scale asked for, or else the main one.
TScreenFit TScreenFit::BeforeFramed(const QSize& client, qreal asked)
{
    const QScreen* screen = QGuiApplication::screenAt(WindowPosition * asked);
    return Framed(screen ? screen : QGuiApplication::primaryScreen(), client, asked, AssumedFrame);
}

TScreenFit TScreenFit::Framed(const QScreen* screen, const QSize& client, qreal asked, const QMargins& frame)
{
    return InArea(screen ? screen->availableGeometry() : QRect(), client, asked, frame);
}

TScreenFit TScreenFit::InArea(const QRect& area, const QSize& client, qreal asked, const QMargins& frame)
{
    const QPoint preferred = WindowPosition * asked;
    TScreenFit fit{preferred, 1};
    if (!area.isEmpty())
        fit = For(area, client * asked, frame, preferred);
    fit.Scale *= asked;
    return fit;
}

TScreenFit TScreenFit::Followed(const QRect& area, const QSize& client, qreal asked, const QMargins& frame,
                                const TScreenFit& now, QPoint framePosition)
{
    if (area.isEmpty())
        return {framePosition, now.Scale}; // no room known: as it is, until a screen comes
    TScreenFit fit = InArea(area, client, asked, frame);
    const QRect framed(framePosition, QSize(now.Scaled(client.width()), now.Scaled(client.height())).grownBy(frame));
    if (fit.Scale == now.Scale && area.contains(framed))
        fit.FramePosition = framePosition;
    return fit;
}

QMargins TScreenFit::FrameMargins(const QRect& frame, const QRect& client)
{
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

qreal TScreenFit::TakeOverShrinkingScale()
{
    bool number = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
    // Written so that NaN, which fails every comparison, is left to the caller too.
    if (!number || !(factor >= LeastScaleFactor && factor < 1))
        return 1;
    qunsetenv("QT_SCALE_FACTOR");
    return factor;
}

int TScreenFit::Scaled(int length) const
{
    return static_cast<int>(std::lround(length * Scale));
}

QRect TScreenFit::Scaled(const QRect& laidOut) const
{
    const int left = Scaled(laidOut.x());
    const int top = Scaled(laidOut.y());
    return {left, top, Scaled(laidOut.x() + laidOut.width()) - left, Scaled(laidOut.y() + laidOut.height()) - top};
}
