#include "TColourBox.h"

#include <QPainter>

namespace {

constexpr int CaptionLeft = 8;

} // namespace

TColourBox::TColourBox(QWidget* parent, TBoxKind kind, int tag, const QString& caption)
    : QGroupBox(caption, parent)
    , FKind(kind)
    , FTag(tag)
    , FInPlay(kind == TBoxKind::Card)
{
    Q_ASSERT((kind == TBoxKind::Card) == (tag != 0));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourBox::SetColour(const TColourPair& colours)
{
    // Set even where it agrees with the inherited text colour, which the window may change.
    if (colours.Text != FText) {
        FText = colours.Text;
        QPalette text = palette();
        text.setColor(QPalette::WindowText, colours.Text);
        setPalette(text);
    }
    if (colours.Background == FColour)
        return;
    FColour = colours.Background;
    update();
}

void TColourBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The painter clips to the device pixels the box owns; at a fractional scale
    // those on its edges reach past its logical rectangle, and an opaque box
    // must paint them too, as nothing below it does.
    painter.fillRect(rect().adjusted(-1, -1, 1, 1), FColour);
    // The frame runs through the middle of the caption's line, caption or not.
    DrawEtchedFrame(painter, rect().adjusted(0, fontMetrics().height() / 2 - 1, 0, 0));
    if (title().isEmpty())
        return;
    // The caption sits on the frame's top edge, on the box's own colour.
    const QRect caption = CaptionRect();
    painter.fillRect(caption, FColour);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}

QRect TColourBox::CaptionRect() const
{
    if (title().isEmpty())
        return {};
    return {CaptionLeft, 0, fontMetrics().horizontalAdvance(title()), fontMetrics().height()};
}

// A sunken frame of one dark and one light line, drawn as filled rectangles
// rather than pen strokes: at any scale their edges then round alike, so the
// lines meet square at the corners. At scale 1 it is qDrawShadeRect's frame.
void TColourBox::DrawEtchedFrame(QPainter& painter, const QRect& frame) const
{
    const int x = frame.x();
    const int y = frame.y();
    const int w = frame.width();
    const int h = frame.height();
    const QColor dark = palette().color(QPalette::Dark);
    painter.fillRect(QRect(x, y, w - 1, 1), dark);
    painter.fillRect(QRect(x, y + 1, 1, h - 2), dark);
    painter.fillRect(QRect(x, y + h - 2, w - 1, 1), dark);
    painter.fillRect(QRect(x + w - 2, y + 1, 1, h - 3), dark);
    const QColor light = palette().color(QPalette::Light);
    painter.fillRect(QRect(x + 1, y + 1, w - 3, 1), light);
    painter.fillRect(QRect(x + 1, y + 2, 1, h - 4), light);
    painter.fillRect(QRect(x, y + h - 1, w, 1), light);
    painter.fillRect(QRect(x + w - 1, y, 1, h - 1), light);
}
