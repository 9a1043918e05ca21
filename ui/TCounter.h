#pragma once

#include "TSpokenWords.h"

#include <QColor>
#include <QLabel>

// A counter on the side panel: shows a count as plain decimal text in a
// framed box, and hands the count to screen readers in its name, with an
// event when it changes.
class TCounter : public QLabel {
    Q_OBJECT

public:
    TCounter(const QString& text, QWidget* parent);

    int Count() const { return FCount; }
    // What it counts, for the words a screen reader is given: the window sets it.
    SpokenWords::TCount Kind() const { return FKind; }
    void SetKind(SpokenWords::TCount kind) { FKind = kind; }
    void SetCount(int count);
    // The box's colour; the count and the frame take the text colour.
    void SetBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FCount = 0;
    SpokenWords::TCount FKind = SpokenWords::TCount::Done;
};
