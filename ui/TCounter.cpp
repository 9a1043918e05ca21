#include "TCounter.h"

#include <QAccessible>
#include <QPainter>

namespace {

constexpr int FrameWidth = 1;

} // namespace

TCounter::TCounter(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setLayoutDirection(Qt::RightToLeft);
    // The frame is painted here, not by QFrame: its lines, drawn by the pen,
    // fall between device pixels at fractional scales and one edge vanishes.
    setContentsMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    setAutoFillBackground(true);
}

void TCounter::SetCount(int count)
{
    const QString text = QString::number(count);
    if (count == FCount && text == this->text())
        return;
    FCount = count;
    setText(text);
#ifndef Q_OS_WASM // Qt's page bridge takes every change, yet never counts as active
    if (!QAccessible::isActive())
        return;
#endif
    // Screen readers know the count by the name, which holds it.
    QAccessibleEvent name(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}

void TCounter::SetBackground(const QColor& colour)
{
    QPalette background = palette();
    background.setColor(QPalette::Window, colour);
    setPalette(background);
}

// Filled rectangles, as the cards' frames are drawn: each covers at least one
// row or column of device pixels at any scale. At scale 1 it is QFrame's box.
void TCounter::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    const QColor line = palette().color(foregroundRole());
    const QRect box = rect();
    painter.fillRect(QRect(box.left(), box.top(), box.width(), FrameWidth), line);
    painter.fillRect(QRect(box.left(), box.bottom() + 1 - FrameWidth, box.width(), FrameWidth), line);
    painter.fillRect(QRect(box.left(), box.top(), FrameWidth, box.height()), line);
    painter.fillRect(QRect(box.right() + 1 - FrameWidth, box.top(), FrameWidth, box.height()), line);
}
