#pragma once

#include <QColor>
#include <QGroupBox>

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
    void SetColour(const QColor& colour);
    // A press through the accessibility interface, by a switch device or a
    // screen reader: it acts as a click on the card.
    void Press() { emit Pressed(this); }

signals:
    void Pressed(QWidget* card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FTag;
    QColor FColour = Qt::white;
};
