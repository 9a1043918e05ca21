#pragma once

#include <QLabel>

// A counter on the side panel: shows a count as plain decimal text, and hands
// the count to screen readers in its name and as a value, with events when it
// changes.
class TCounter : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    int Count() const { return FCount; }
    void SetCount(int count);

private:
    int FCount = 0;
};
