#include "TColourBox.h"

#include <QPainter>
#include <QPaintEvent>
#include <qdrawutil.h>

namespace {

constexpr int CaptionLeft = 8;

} // namespace

TColourBox::TColourBox(QWidget* parent, int tag, const QString& caption)
    : QGroupBox(caption, parent)
    , FTag(tag)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourBox::SetColour(const QColor& colour)
{
    if (colour == FColour)
        return;
    FColour = colour;
    update();
}

void TColourBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), FColour);
    // The frame runs through the middle of the caption's line, caption or not.
    const int frameTop = fontMetrics().height() / 2 - 1;
    qDrawShadeRect(&painter, rect().adjusted(0, frameTop, 0, 0), palette(), true, 1);
    if (title().isEmpty())
        return;
    // The caption sits on the frame's top edge, on the box's own colour.
    const QRect caption(CaptionLeft, 0, fontMetrics().horizontalAdvance(title()), fontMetrics().height());
    painter.fillRect(caption, FColour);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
