#include "TScreenFit.h"

#include "TControlSpec.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The frame is not known before the window is first shown: a title bar and
// borders as the common window managers draw them. Once the window is framed,
// its place is reckoned again by the real frame.
#ifdef Q_OS_WASM
constexpr QMargins AssumedFrame{}; // a page's window has no frame: its page is its screen
#else
constexpr QMargins AssumedFrame{4, 30, 4, 4};
#endif

} // namespace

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

// The window is laid out at the scale asked for first, and fitted as that.
TScreenFit TScreenFit::Framed(const QScreen* screen, const QSize& client, qreal asked, const QMargins& frame)
{
    const QPoint preferred = WindowPosition * asked;
    TScreenFit fit{preferred, 1};
    if (screen)
        fit = For(screen->availableGeometry(), client * asked, frame, preferred);
    fit.Scale *= asked;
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
    if (!number || factor <= 0 || factor >= 1)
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
