#include "TAccessibleFactory.h"

#include "TColourBox.h"
#include "TCounter.h"
#include "TLabelText.h"
#include "TSpokenWords.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QSet>
#include <QTextLayout>

#include <cmath>

namespace {

bool IsCard(const QWidget* control)
{
    const auto* box = qobject_cast<const TColourBox*>(control);
    return box && box->Kind() == TBoxKind::Card;
}

// Whether a screen reader finds the control at all: a card's text label is
// part of the card, and a caption that names the control beside it (its
// buddy, a button or a counter) is read in that control's name, so neither is
// a thing of its own.
bool InTree(const QWidget* control)
{
    if (IsCard(control->parentWidget()))
        return false;
    const auto* label = qobject_cast<const QLabel*>(control);
    return !(label && label->buddy());
}

// Whether another control, stacked later, lies over the whole of this one.
bool Covered(const QWidget* control)
{
    const QWidget* window = control->window();
    const QRect area(control->mapTo(window, QPoint()), control->size());
    for (const QWidget* level = control; level != window; level = level->parentWidget()) {
        const QObjectList& siblings = level->parentWidget()->children();
        for (qsizetype index = siblings.indexOf(level) + 1; index < siblings.size(); ++index) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[index]);
            if (sibling && !sibling->isWindow() && !sibling->isHidden()
                && QRect(sibling->mapTo(window, QPoint()), sibling->size()).contains(area))
                return true;
        }
    }
    return false;
}

// A control with children: it lists only those on the screen, so a screen
// reader never meets a control that is not there, not even to keep what it
// learnt of it for later.
class TContainerAccessible : public QAccessibleWidget {
public:
    TContainerAccessible(QWidget* container, QAccessible::Role role)
        : QAccessibleWidget(container, role)
    {
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override { return Children().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return static_cast<int>(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> Children() const
    {
        QList<QAccessibleInterface*> children;
        for (int index = 0; index < QAccessibleWidget::childCount(); ++index) {
            QAccessibleInterface* child = QAccessibleWidget::child(index);
            const QObject* object = child ? child->object() : nullptr;
            if (object && object->isWidgetType() && InTree(static_cast<const QWidget*>(object))
                && OnScreen(static_cast<const QWidget*>(object)))
                children.append(child);
        }
        return children;
    }
};

// A blank cell: on AT-SPI a filler, which Orca says by its name alone
// («пусто», not «пусто панель»); UI Automation has no such role, and a blank
// stays a group there.
constexpr QAccessible::Role BlankRole =
#ifdef Q_OS_WIN
    QAccessible::Grouping;
#else
    QAccessible::Whitespace;
#endif

// A box as the screen shows it: off the screen, with no place on it, where
// its board is hidden or the help box lies over all of it.
class TBoxAccessible : public TContainerAccessible {
public:
    explicit TBoxAccessible(TColourBox* box, QAccessible::Role role = QAccessible::Grouping)
        : TContainerAccessible(box, role)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        // Qt would otherwise lend an unnamed box the caption of the box around it.
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? static_cast<const QGroupBox*>(widget())->title() : name;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!state.invisible && !OnScreen(widget()))
            state.offscreen = true;
        // The arrows move the focus from cell to cell of a board, whatever the
        // cells' focus policy: UI Automation reads a focused control that is
        // not focusable as one the keyboard cannot reach.
        if (IsCell() && !state.offscreen && !state.invisible)
            state.focusable = true;
        return state;
    }
    QRect rect() const override { return OnScreen(widget()) ? QAccessibleWidget::rect() : QRect(); }

private:
    bool IsCell() const
    {
        const TBoxKind kind = static_cast<const TColourBox*>(widget())->Kind();
        return kind == TBoxKind::Card || kind == TBoxKind::Blank;
    }
};

// A card: a button named as the window shows it (by its exercise, wrong, or
// solved), pressed by a switch device or a screen reader as by a click
// wherever it shows. Its text label is part of it, not a child to be read again:
// a review would read the text, "*" and all, instead of the name.
class TCardAccessible : public TBoxAccessible {
public:
    explicit TCardAccessible(TColourBox* card)
        : TBoxAccessible(card, QAccessible::Button)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return Pressable() ? QStringList{pressAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && Pressable())
            static_cast<TColourBox*>(widget())->Press();
    }

private:
    // A solved card too: its click is answered («это решено»), and Orca 48's
    // click on a card without an action is a pointer click, which may pair
    // with the Press just before it and go unanswered.
    bool Pressable() const { return OnScreen(widget()); }
};

// A board's caption, the task's heading, as a line of its own where it is
// drawn: a screen reader's review reads the names of a board's cards but not
// the name of the board that holds them.
class TCaptionAccessible : public QAccessibleInterface {
public:
    explicit TCaptionAccessible(TColourBox* board)
        : FBoard(board)
    {
    }

    // Its board's interface cuts it off before deleting it: Qt tells a
    // screen reader of its end and asks it about itself as it does.
    void CutOff() { FBoard = nullptr; }

    bool isValid() const override { return Board(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Board() ? Board()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return Board() ? QAccessible::queryAccessibleInterface(Board()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return Board() && kind == QAccessible::Name ? Board()->accessibleName() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const TColourBox* board = Board();
        if (!board || !OnScreen(board))
            return {};
        const QRect caption = board->CaptionRect();
        return {board->mapToGlobal(caption.topLeft()), caption.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    // On the screen as its board is.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QAccessibleInterface* board = parent();
        state.invisible = !board || board->state().invisible;
        state.offscreen = board && board->state().offscreen;
        return state;
    }

private:
    // The board, while it is one: one being destroyed is past its own part
    // (a bare QWidget by then), and its caption is no longer there.
    TColourBox* Board() const { return qobject_cast<TColourBox*>(FBoard.data()); }

    QPointer<QObject> FBoard;
};

// A task's board: its caption first, then its cards and blanks.
class TBoardAccessible : public TBoxAccessible {
public:
    explicit TBoardAccessible(TColourBox* board)
        : TBoxAccessible(board)
        , FCaption(QAccessible::registerAccessibleInterface(new TCaptionAccessible(board)))
    {
    }
    ~TBoardAccessible() override
    {
        if (auto* caption = dynamic_cast<TCaptionAccessible*>(Caption())) {
            caption->CutOff();
            QAccessible::deleteAccessibleInterface(FCaption);
        }
    }
    TBoardAccessible(const TBoardAccessible&) = delete;
    TBoardAccessible& operator=(const TBoardAccessible&) = delete;

    // The caption's interface may go first (Qt deletes what it holds in any
    // order at exit): the board then lists only what is there.
    int childCount() const override { return TBoxAccessible::childCount() + CaptionLines(); }
    QAccessibleInterface* child(int index) const override
    {
        if (CaptionLines() == 1 && index == 0)
            return Caption();
        return TBoxAccessible::child(index - CaptionLines());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child == Caption())
            return 0;
        const int index = TBoxAccessible::indexOfChild(child);
        return index < 0 ? index : index + CaptionLines();
    }

private:
    QAccessibleInterface* Caption() const { return QAccessible::accessibleInterface(FCaption); }
    int CaptionLines() const { return Caption() ? 1 : 0; }

    QAccessible::Id FCaption;
};

// A label whose text a screen reader can read by character, word or line.
class TTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TTextAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Label()->text();
        return QAccessibleWidget::text(kind);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return Label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Label()->text().size()); }

    QRect characterRect(int offset) const override
    {
        QTextLayout layout;
        const QPoint origin = Layout(layout);
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            if (offset < line.textStart() || offset >= line.textStart() + line.textLength())
                continue;
            const qreal left = line.cursorToX(offset);
            const qreal right = line.cursorToX(offset + 1);
            const QRectF box(left, line.y(), std::max<qreal>(right - left, 1), line.height());
            return QRect(widget()->mapToGlobal(origin + box.topLeft().toPoint()), box.size().toSize());
        }
        return {};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        QTextLayout layout;
        const QPointF local = widget()->mapFromGlobal(point) - Layout(layout);
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            if (local.y() >= line.y() && local.y() < line.y() + line.height())
                return line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        }
        return -1;
    }

    // Read-only text: no caret, no selection, no attributes of its own.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    const QLabel* Label() const { return static_cast<const QLabel*>(widget()); }

    // Lays the text out as the label draws it; returns where the layout's
    // origin lies in the label.
    QPoint Layout(QTextLayout& layout) const
    {
        const QLabel* label = Label();
        // As the label draws it, a line feed breaking the line.
        layout.setText(AsDrawn(label->text()).replace(QLatin1Char('\n'), QChar::LineSeparator));
        layout.setFont(label->font());
        QTextOption option(label->alignment());
        option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        const QRect area = label->contentsRect();
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition({0, height});
            height += line.height();
        }
        layout.endLayout();
        int top = area.top();
        if (label->alignment() & Qt::AlignVCenter)
            top += static_cast<int>(std::lround((area.height() - height) / 2));
        else if (label->alignment() & Qt::AlignBottom)
            top += static_cast<int>(std::lround(area.height() - height));
        return {area.left(), top};
    }
};

// A counter: named by its count in words («выполнен один пример», «две
// ошибки»), which a review reads as one line. It offers no text, as a review would read the
// bare count instead of the name, and no value: Orca 51's review reads an
// object with a value as its role and value alone, which for a label is
// nothing at all.
class TCounterAccessible : public QAccessibleWidget {
public:
    explicit TCounterAccessible(TCounter* counter)
        : QAccessibleWidget(counter, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        return SpokenWords::Count(Counter()->Kind(), Counter()->Count());
    }

    // Qt would name the caption the counter's label as well, to be read again before the name.
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto relations = QAccessibleWidget::relations(match);
        relations.removeIf([](const auto& relation) { return relation.second == QAccessible::Label; });
        return relations;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

private:
    const TCounter* Counter() const { return static_cast<const TCounter*>(widget()); }
};

// The line the notifications are shown in: a status bar, so that Orca reads a
// notification without naming its role first, that is nowhere on the screen,
// so that a review does not read it as a line of its own.
class TStatusLineAccessible : public QAccessibleWidget {
public:
    explicit TStatusLineAccessible(QWidget* line)
        : QAccessibleWidget(line, QAccessible::StatusBar)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TForm1"))
        return new TContainerAccessible(widget, QAccessible::Window);
    if (className == QLatin1String("TColourBox")) {
        auto* box = static_cast<TColourBox*>(widget);
        switch (box->Kind()) {
        case TBoxKind::Card: return new TCardAccessible(box);
        case TBoxKind::Board: return new TBoardAccessible(box);
        // A frame around controls whose captions already name them (the
        // "?" button, the counters) or around the help, whose title is read
        // as its first line: a pane, which screen readers pass over as
        // layout, where a group would want a name of its own and a name
        // would say each caption twice. AT-SPI has one role for both.
        case TBoxKind::Plain: return new TBoxAccessible(box, QAccessible::Pane);
        case TBoxKind::Blank: return new TBoxAccessible(box, BlankRole);
        }
    }
    if (className == QLatin1String("TCounter"))
        return new TCounterAccessible(static_cast<TCounter*>(widget));
    if (className == QLatin1String("TNotification"))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className == QLatin1String("TStatusLine"))
        return new TStatusLineAccessible(widget);
    if (className == QLatin1String("QLabel")) {
        auto* label = static_cast<QLabel*>(widget);
        if (label->pixmap().isNull()) // pictures keep Qt's own image interface
            return new TTextAccessible(label);
    }
    return nullptr;
}

} // namespace

void InstallAccessibleFactory()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

bool OnScreen(const QWidget* control)
{
    return control->isVisibleTo(control->window()) && !Covered(control);
}

TScreenChange::TScreenChange(QWidget* window)
{
    if (!QAccessible::isActive())
        return;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (InTree(control))
            FControls.push_back({control, OnScreen(control)});
    }
}

// Qt tells of a shown or hidden control by its showing state alone; a screen
// reader that keeps what it learnt of a control would still hold it for not
// visible. So every control that comes onto the screen is told of as new, and
// every one that leaves as gone, with all inside it.
TScreenChange::~TScreenChange()
{
    QSet<const QWidget*> changed;
    for (const auto& [control, before] : FControls) {
        if (!control || !QAccessible::isActive())
            continue;
        const bool now = OnScreen(control);
        if (now == before && !changed.contains(control->parentWidget()))
            continue;
        changed.insert(control);
        QAccessibleEvent event(control, now ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&event);
    }
}
