#include "TClickFilter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace {

// Whether the point lies on the control itself or on one of its children, and
// not on a control lying over it or outside a parent that clips it away.
bool ShowsAt(QWidget* control, QPoint localPoint)
{
    QWidget* window = control->window();
    QWidget* hit = window->childAt(control->mapTo(window, localPoint));
    return hit == control || control->isAncestorOf(hit);
}

bool SameCard(const QWidget* card, const QWidget* control)
{
    return card && control && (card == control || card->isAncestorOf(control) || control->isAncestorOf(card));
}

// Any key or mouse button anywhere in the program, but on the given card:
// the input that parts a pointer click from a Press.
class TOtherInput : public QObject {
public:
    TOtherInput(QObject* parent, std::function<const QWidget*()> card, std::function<void()> seen)
        : QObject(parent)
        , FCard(std::move(card))
        , FSeen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each input comes to the window's platform window first, then to its control.
        if (!watched->isWidgetType())
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress
            || ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
                && !SameCard(FCard(), static_cast<QWidget*>(watched))))
            FSeen();
        return false;
    }

private:
    std::function<const QWidget*()> FCard;
    std::function<void()> FSeen;
};

} // namespace

TClickFilter::TClickFilter(QObject* parent, std::chrono::milliseconds pairTime)
    : QObject(parent)
    , FPairTime(pairTime)
    , FOtherInput(new TOtherInput(this, [this] { return FLast.data(); }, [this] { ForgetLastClick(); }))
{
}

void TClickFilter::Watch(QWidget* control)
{
    control->installEventFilter(this);
}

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
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        QWidget* control = static_cast<QWidget*>(watched);
        const bool click = FPressed == control && ShowsAt(control, mouse->position().toPoint());
        FPressed = nullptr;
        if (click)
            Click(control, TKind::Pointer);
        return true;
    }
    default:
        return false;
    }
}

void TClickFilter::Press(QWidget* control)
{
    Click(control, TKind::Press);
}

void TClickFilter::Click(QWidget* control, TKind kind)
{
    const bool otherHalf = FLast && FLastKind != kind && SameCard(FLast, control)
        && FSinceLast.elapsed() <= FPairTime.count();
    if (otherHalf) {
        ForgetLastClick();
        return;
    }
    FLast = control;
    FLastKind = kind;
    FSinceLast.start();
    emit Clicked(control);
}
