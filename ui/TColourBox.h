#pragma once

#include "TColourScheme.h"

#include <QColor>
#include <QGroupBox>

class QPainter;

// A group box that paints its own background in one colour, an etched frame
// and its caption, if any. The style's group-box panel would tint the colour,
// and a card must show its colour exactly, text area included; the plain
// painting also keeps the large boxes cheap to draw.
class TColourBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TColourBox(QWidget* parent, int tag = 0, const QString& caption = {});

    int Tag() const { return FTag; } // the pair a card belongs to; 0 for a blank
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

    int FTag;
    QColor FColour; // the window sets it: its own colour for a panel, a blank or the help
    QColor FText;
};
