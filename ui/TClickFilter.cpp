#include "TClickFilter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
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
        // The second click of a double click is the first one again.
        FPressed = nullptr;
        FPointerClicked = static_cast<QWidget*>(watched);
        FSincePointerClick.start();
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        QWidget* control = static_cast<QWidget*>(watched);
        const bool click = FPressed == control && ShowsAt(control, mouse->position().toPoint());
        FPressed = nullptr;
        if (!click)
            return true;
        FPointerClicked = control;
        FSincePointerClick.start();
        emit Clicked(control);
        return true;
    }
    default:
        return false;
    }
}

// The same click is one within the time that would make two clicks a double
// click, on the pressed control or its text.
void TClickFilter::Press(QWidget* control)
{
    const bool samePointerClick = FPointerClicked
        && (FPointerClicked == control || control->isAncestorOf(FPointerClicked))
        && FSincePointerClick.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    FPointerClicked = nullptr;
    if (!samePointerClick)
        emit Clicked(control);
}
