#include "TAccessibleFactory.h"

#include "TColourBox.h"
#include "TCounter.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// A box as the screen shows it: off the screen, with no place on it, where
// its board is hidden or the help box lies over all of it.
class TOnScreenAccessible : public QAccessibleWidget {
public:
    TOnScreenAccessible(TColourBox* box, QAccessible::Role role)
        : QAccessibleWidget(box, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!state.invisible && !OnScreen())
            state.offscreen = true;
        return state;
    }
    QRect rect() const override { return OnScreen() ? QAccessibleWidget::rect() : QRect(); }

protected:
    bool OnScreen() const { return CardOnScreen(static_cast<const TColourBox*>(widget())); }
};

// A box that groups other controls, named by its caption. A label that names
// a button beside it (its buddy) is read as the button's name, so the box
// leaves it out rather than have it read twice; a counter's caption stays, as
// the counter reads as its count.
class TBoxAccessible : public TOnScreenAccessible {
public:
    explicit TBoxAccessible(TColourBox* box)
        : TOnScreenAccessible(box, QAccessible::Grouping)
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
            const auto* label = child ? qobject_cast<const QLabel*>(child->object()) : nullptr;
            if (child && !(label && qobject_cast<const QAbstractButton*>(label->buddy())))
                children.append(child);
        }
        return children;
    }
};

// A card: a button named by its exercise, its state (solved, wrong) in the
// description, pressed by a switch device or a screen reader as by a click.
// Its text label is part of it, not a child to be read again.
class TCardAccessible : public TOnScreenAccessible {
public:
    explicit TCardAccessible(TColourBox* card)
        : TOnScreenAccessible(card, QAccessible::Button)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return OnScreen() ? QStringList{pressAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && OnScreen())
            static_cast<TColourBox*>(widget())->Press();
    }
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

    // A caption names the control it stands over.
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Label()->buddy())
            relations.append({QAccessible::queryAccessibleInterface(Label()->buddy()), QAccessible::Labelled});
        return relations;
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

protected:
    const QLabel* Label() const { return static_cast<const QLabel*>(widget()); }

private:
    // Lays the text out as the label draws it; returns where the layout's
    // origin lies in the label.
    QPoint Layout(QTextLayout& layout) const
    {
        const QLabel* label = Label();
        // As the label draws it: a carriage return is a blank, a line feed breaks the line.
        QString text = label->text();
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(text);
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

// A counter: named by its caption, its count as a value and as its text.
class TCounterAccessible : public TTextAccessible, public QAccessibleValueInterface {
public:
    explicit TCounterAccessible(TCounter* counter)
        : TTextAccessible(counter)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return TTextAccessible::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = TTextAccessible::state();
        state.readOnly = true;
        return state;
    }

    // Qt's bridge offers Increase and Decrease for any value; the count ignores them.
    QVariant currentValue() const override { return static_cast<const TCounter*>(widget())->Count(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return std::numeric_limits<int>::max(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("TColourBox")) {
        auto* box = static_cast<TColourBox*>(widget);
        if (box->Tag() != 0)
            return new TCardAccessible(box);
        return new TBoxAccessible(box);
    }
    if (className == QLatin1String("TCounter"))
        return new TCounterAccessible(static_cast<TCounter*>(widget));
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

bool CardOnScreen(const TColourBox* card)
{
    return card->isVisible() && !card->visibleRegion().isEmpty();
}

std::vector<bool> CardsOnScreen(const QList<TColourBox*>& cards)
{
    std::vector<bool> onScreen;
    onScreen.reserve(static_cast<std::size_t>(cards.size()));
    for (const TColourBox* card : cards)
        onScreen.push_back(CardOnScreen(card));
    return onScreen;
}

void NotifyCardsOnScreen(const QList<TColourBox*>& cards, const std::vector<bool>& before)
{
    if (!QAccessible::isActive())
        return;
    for (qsizetype index = 0; index < cards.size(); ++index) {
        const bool now = CardOnScreen(cards[index]);
        if (now == before[static_cast<std::size_t>(index)])
            continue;
        QAccessibleEvent event(cards[index], now ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
}
