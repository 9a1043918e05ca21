#pragma once

// The fixed content of the drill: three tasks of six exercise pairs each, laid
// out on a 5 x 5 board whose cell roles are the same for every task.

#include <array>
#include <cassert>
#include <string_view>

constexpr int BoardSize = 5;
constexpr int PairCount = 6;
constexpr int TaskCount = 3;
constexpr int BlankCount = BoardSize * BoardSize - 2 * PairCount;

struct TBoardCell {
    int Column = 0;
    int Row = 0;

    friend constexpr bool operator==(TBoardCell, TBoardCell) = default;
};

enum class TCardRole { Expression, Answer, Blank };

struct TExercisePair {
    int Tag;
    std::string_view ExpressionText;
    std::string_view AnswerText;
    TBoardCell ExpressionCell;
    TBoardCell AnswerCell;
};

struct TExerciseSet {
    int Number;
    std::string_view Heading;
    std::array<TExercisePair, PairCount> Pairs; // in tag order
};

// Expression cells by tag (index tag - 1); the tag of an expression cell is
// fixed by its place on the board.
inline constexpr std::array<TBoardCell, PairCount> ExpressionCells = {{
    {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2},
}};

// The thirteen blank cells in reading order, the order the window names them in.
inline constexpr std::array<TBoardCell, BlankCount> BlankCells = {{
    {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2},
    {3, 2}, {0, 3}, {1, 3}, {2, 3}, {0, 4}, {1, 4},
}};

// Texts are UTF-8 display strings, kept byte for byte.
inline constexpr std::array<TExerciseSet, TaskCount> TaskSets = {{
    {1, "Умножение десятичных дробей (задание 1)", {{
        {1, "1,2 * 0,1", "0,12", {0, 0}, {3, 3}},
        {2, "31,4 * 0,1", "3,14", {1, 0}, {4, 4}},
        {3, "0,1 * 0,1", "0,01", {2, 0}, {4, 2}},
        {4, "120,6 * 0,1", "12,06", {0, 1}, {3, 4}},
        {5, "0,4 * 0,1", "0,04", {1, 1}, {4, 3}},
        {6, "28,3 * 0,1", "2,83", {0, 2}, {2, 4}},
    }}},
    {2, "Умножение десятичных дробей (задание 2)", {{
        {1, "2,4 * 0,1", "0,24", {0, 0}, {3, 4}},
        {2, "4,8 *0,01", "0,048", {1, 0}, {4, 3}},
        {3, "7,5 * 0,01", "0,075", {2, 0}, {3, 3}},
        {4, "56,1 * 0,001", "0,0561", {0, 1}, {2, 4}},
        {5, "636,2 * 0,001", "0,6362", {1, 1}, {4, 2}},
        {6, "11,7 * 0,1", "1,17", {0, 2}, {4, 4}},
    }}},
    {3, "Умножение десятичных дробей (задание 3)", {{
        {1, "1,2 * 0,2", "0,24", {0, 0}, {4, 3}},
        {2, "0,7 * 0,4", "0,28", {1, 0}, {3, 3}},
        {3, "2,4 * 1,2", "2,88", {2, 0}, {2, 4}},
        {4, "3,6 * 3,5", "12,6", {0, 1}, {4, 2}},
        {5, "12,1 * 0,6", "7,26", {1, 1}, {4, 4}},
        {6, "0,3 * 2,3", "0,69", {0, 2}, {3, 4}},
    }}},
}};

constexpr const TExerciseSet& TaskSet(int number)
{
    assert(number >= 1 && number <= TaskCount);
    return TaskSets[static_cast<std::size_t>(number - 1)];
}

constexpr const TExercisePair& PairByTag(const TExerciseSet& task, int tag)
{
    assert(tag >= 1 && tag <= PairCount);
    return task.Pairs[static_cast<std::size_t>(tag - 1)];
}

// The tag of an expression cell, 0 for any other cell.
constexpr int ExpressionTag(TBoardCell cell)
{
    for (int tag = 1; tag <= PairCount; ++tag) {
        if (ExpressionCells[static_cast<std::size_t>(tag - 1)] == cell)
            return tag;
    }
    return 0;
}

// The answer triangle is the expression triangle turned half about the centre.
constexpr TBoardCell HalfTurn(TBoardCell cell)
{
    return {BoardSize - 1 - cell.Column, BoardSize - 1 - cell.Row};
}

constexpr TCardRole CellRole(TBoardCell cell)
{
    assert(cell.Column >= 0 && cell.Column < BoardSize && cell.Row >= 0 && cell.Row < BoardSize);
    if (ExpressionTag(cell) != 0)
        return TCardRole::Expression;
    if (ExpressionTag(HalfTurn(cell)) != 0)
        return TCardRole::Answer;
    return TCardRole::Blank;
}

// The pair whose expression card lies on the cell, nullptr for another role.
constexpr const TExercisePair* PairAtExpressionCell(const TExerciseSet& task, TBoardCell cell)
{
    const int tag = ExpressionTag(cell);
    return tag == 0 ? nullptr : &PairByTag(task, tag);
}

// The pair whose answer card lies on the cell, nullptr for another role.
constexpr const TExercisePair* PairAtAnswerCell(const TExerciseSet& task, TBoardCell cell)
{
    for (const TExercisePair& pair : task.Pairs) {
        if (pair.AnswerCell == cell)
            return &pair;
    }
    return nullptr;
}
