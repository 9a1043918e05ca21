#pragma once

#include "TExerciseSet.h"

#include <QString>

#include <array>
#include <cassert>

// The running numbers in the names of a card's controls: GroupBox<Box>, Label<Label>.
struct TCardName {
    int Box;
    int Label;
};

// The names of one task board's controls: cards by tag, blanks in the order of BlankCells.
struct TBoardNames {
    std::array<TCardName, PairCount> Expression;
    std::array<TCardName, PairCount> Answer;
    std::array<int, BlankCount> Blank;
};

inline constexpr std::array<TBoardNames, TaskCount> BoardNames = {{
    {{{{1, 1}, {5, 4}, {6, 5}, {3, 2}, {7, 6}, {4, 3}}},
     {{{19, 7}, {24, 12}, {21, 9}, {22, 10}, {20, 8}, {23, 11}}},
     {8, 17, 9, 13, 25, 10, 12, 14, 11, 15, 16, 18, 26}},
    {{{{32, 18}, {35, 21}, {36, 22}, {33, 19}, {37, 23}, {34, 20}}},
     {{{52, 27}, {50, 25}, {49, 24}, {53, 28}, {51, 26}, {54, 29}}},
     {38, 47, 39, 43, 55, 40, 42, 44, 41, 45, 46, 48, 56}},
    {{{{58, 32}, {61, 35}, {62, 36}, {59, 33}, {63, 37}, {60, 34}}},
     {{{76, 39}, {75, 38}, {79, 42}, {77, 40}, {80, 43}, {78, 41}}},
     {64, 73, 65, 69, 81, 66, 68, 70, 67, 71, 72, 74, 82}},
}};

// A box's and a label's name by its running number.
inline QString BoxName(int number) { return QStringLiteral("GroupBox%1").arg(number); }
inline QString LabelName(int number) { return QStringLiteral("Label%1").arg(number); }

// The running numbers of the card of a task's pair in its role (expression or answer).
constexpr TCardName CardName(int task, int tag, TCardRole role)
{
    assert(role != TCardRole::Blank && task >= 1 && task <= TaskCount && tag >= 1 && tag <= PairCount);
    const TBoardNames& names = BoardNames[static_cast<std::size_t>(task - 1)];
    return (role == TCardRole::Expression ? names.Expression : names.Answer)[static_cast<std::size_t>(tag - 1)];
}
