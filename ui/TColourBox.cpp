#include "TColourBox.h"

#include <QPainter>
#include <QPaintEvent>
#include <qdrawutil.h>

TColourBox::TColourBox(QWidget* parent, int tag)
    : QGroupBox(parent)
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
    // The frame starts half a text line down, where a caption would sit.
    const int frameTop = fontMetrics().height() / 2 - 1;
    qDrawShadeRect(&painter, rect().adjusted(0, frameTop, 0, 0), palette(), true, 1);
}
