#pragma once

#include <QList>

#include <vector>

class TColourBox;

// What a screen reader or a switch device finds in the window: the window as a
// frame, cards as buttons named by their exercise, counters holding their
// counts as values, texts readable as text, and nothing that is off the screen.
// Installed once, before the window is built.
void InstallAccessibleFactory();

// Whether any part of a box (a card, a blank) is on the screen: its board
// shown and the help box not lying over all of it. Only such a box is
// showing, and only such a card can be pressed.
bool CardOnScreen(const TColourBox* card);

// As the help box opens or closes over boxes: take CardsOnScreen before the
// change, then NotifyCardsOnScreen tells screen readers of each box that has
// come onto or gone off the screen.
std::vector<bool> CardsOnScreen(const QList<TColourBox*>& cards);
void NotifyCardsOnScreen(const QList<TColourBox*>& cards, const std::vector<bool>& before);
