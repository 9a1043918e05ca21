#include "TScreenFit.h"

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
