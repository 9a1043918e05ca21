#pragma once

#include "TColourScheme.h"

#include <QColor>
#include <QGroupBox>

class QPainter;

// What a box is in the window, set where it is made.
enum class TBoxKind {
    Plain, // a box of the window's own: the right-hand column and its groups, the help
    Board, // a task's board, captioned with the task's heading
    Blank, // a board's empty cell
    Card,  // an expression or answer card: the pupil's to click while it is in play
};

// A group box that paints its own background in one colour, an etched frame
// and its caption, if any. The style's group-box panel would tint the colour,
// and a card must show its colour exactly, text area included; the plain
// painting also keeps the large boxes cheap to draw.
class TColourBox : public QGroupBox {
    Q_OBJECT

public:
    // tag: the pair a card belongs to, 0 for any other kind; caption: a board's heading.
    explicit TColourBox(QWidget* parent, TBoxKind kind = TBoxKind::Plain, int tag = 0, const QString& caption = {});

    TBoxKind Kind() const { return FKind; }
    int Tag() const { return FTag; }
    // Whether a card can still be chosen or answered: the window sets it from the drill state.
    bool InPlay() const { return FInPlay; }
    void SetInPlay(bool inPlay) { FInPlay = inPlay; }
    QColor Colour() const { return FColour; }
    // The box's colour and that of the texts on it, its caption and its label.
    void SetColour(const TColourPair& colours);
    // A press through the accessibility interface, by a switch device or a
    // screen reader: it acts as a click on the card.
    void Press() { emit Pressed(this); }
    // Where the caption is drawn, on the frame's top edge; empty without one.
    QRect CaptionRect() const;

signals:
    void Pressed(QWidget* card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawEtchedFrame(QPainter& painter, const QRect& frame) const;

    TBoxKind FKind;
    int FTag;
    bool FInPlay = false;
    QColor FColour; // the window sets it: its own colour for a panel, a blank or the help
    QColor FText;
};
