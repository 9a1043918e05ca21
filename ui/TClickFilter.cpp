#include "TClickFilter.h"

#include <QMouseEvent>
#include <QWidget>

void TClickFilter::Watch(QWidget* control)
{
    control->installEventFilter(this);
}

namespace {

// Whether the point lies on the control itself or on one of its children, and
// not on a control lying over it or outside a parent that clips it away.
bool ShowsAt(QWidget* control, QPoint localPoint)
{
    QWidget* window = control->window();
    QWidget* hit = window->childAt(control->mapTo(window, localPoint));
    return hit == control || control->isAncestorOf(hit);
}

} // namespace

bool TClickFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            FPressed = static_cast<QWidget*>(watched);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        FPressed = nullptr;
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        QWidget* control = static_cast<QWidget*>(watched);
        const bool click = FPressed == control && ShowsAt(control, mouse->position().toPoint());
        FPressed = nullptr;
        if (click)
            emit Clicked(control);
        return true;
    }
    default:
        return false;
    }
}
