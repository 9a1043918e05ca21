/*
 * Checks the exercise tables from two sides: the arithmetic of the texts and the layout of the
 * board. Products are worked out in whole numbers from the expression text and written back as a
 * decimal, then compared with the answer text, so no rounding can hide an error. A second copy of
 * the texts and answer cells guards against changes that are still correct arithmetic. The layout
 * tests compare cell roles, tag lookups and the list of blank cells with one another.
 */
#include "TExerciseSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace {

// An exact decimal: Mantissa / 10^Scale.
struct TDecimal {
    // All digits without the comma: "120,6" is held as 1206 with a Scale of 1.
    std::uint64_t Mantissa = 0;
    int Scale = 0;
};

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // An empty or all-blank text has no first character, and substr would throw on npos. Blanks
    // alone are removed; a tab would stay and fail in ParseDecimal.
    return first == std::string_view::npos ? std::string{} : std::string{text.substr(first, last - first + 1)};
}

// Digits on both sides of the comma run into one mantissa and those after it raise the scale, so
// "0,048" becomes 48 with Scale 3.
TDecimal ParseDecimal(const std::string& text)
{
    TDecimal value;
    bool afterComma = false;
    for (char c : text) {
        if (c == ',') {
            // A failed expectation is recorded and parsing goes on, so the caller still gets a
            // value to report.
            EXPECT_FALSE(afterComma) << "two commas in " << text;
            afterComma = true;
            continue;
        }
        EXPECT_TRUE(c >= '0' && c <= '9') << "unexpected '" << c << "' in " << text;
        value.Mantissa = value.Mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        value.Scale += afterComma ? 1 : 0;
    }
    return value;
}

// The canonical written form: decimal comma, no trailing zeros after it.
std::string Format(TDecimal value)
{
    // Stops at Scale 0, so zeros of the whole part survive. 3,6 * 3,5 gives 1260 with Scale 2,
    // which becomes 126 with Scale 1 and reads "12,6".
    while (value.Scale > 0 && value.Mantissa % 10 == 0) {
        value.Mantissa /= 10;
        --value.Scale;
    }
    std::string digits = std::to_string(value.Mantissa);
    if (value.Scale == 0)
        return digits;
    // Pads until one digit stands before the comma. 56,1 * 0,001 gives 561 with Scale 4: two zeros
    // make "00561", and the comma goes in after the first digit for "0,0561".
    if (static_cast<int>(digits.size()) <= value.Scale)
        digits.insert(0, static_cast<std::size_t>(value.Scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(value.Scale), 1, ',');
    return digits;
}

// Multiplies the mantissas and adds the scales, which is exact as long as the product fits 64
// bits.
std::string ExactProduct(std::string_view expression)
{
    const auto star = expression.find('*');
    EXPECT_NE(star, std::string_view::npos) << expression;
    EXPECT_EQ(expression.find('*', star + 1), std::string_view::npos) << expression;
    // Trimming makes the blanks around the sign optional, as "4,8 *0,01" needs.
    const TDecimal left = ParseDecimal(Trimmed(expression.substr(0, star)));
    const TDecimal right = ParseDecimal(Trimmed(expression.substr(star + 1)));
    return Format({left.Mantissa * right.Mantissa, left.Scale + right.Scale});
}

// Catches look-alikes such as a decimal point or a typographic multiplication sign.
bool OnlyDrillCharacters(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '*';
    });
}

// Writes the board row by row with '/' closing each row, so a wrong layout can be read straight
// from the failure message.
std::string RoleMap()
{
    std::string map;
    for (int row = 0; row < BoardSize; ++row) {
        for (int column = 0; column < BoardSize; ++column) {
            switch (CellRole({column, row})) {
            case TCardRole::Expression: map += 'E'; break;
            case TCardRole::Answer: map += 'A'; break;
            case TCardRole::Blank: map += '.'; break;
            }
        }
        map += '/';
    }
    return map;
}

} // namespace

TEST(ExerciseTables, EveryAnswerIsTheExactProductOfItsExpression)
{
    for (const TExerciseSet& task : TaskSets) {
        for (const TExercisePair& pair : task.Pairs) {
            // Adds the task and tag to failures raised inside the helpers, which know neither.
            SCOPED_TRACE(testing::Message() << "task " << task.Number << ", tag " << pair.Tag);
            EXPECT_TRUE(OnlyDrillCharacters(pair.ExpressionText)) << pair.ExpressionText;
            EXPECT_TRUE(OnlyDrillCharacters(pair.AnswerText)) << pair.AnswerText;
            // The answer must also be in canonical form: "0,120" would fail against "0,12" despite
            // its equal value.
            EXPECT_EQ(ExactProduct(pair.ExpressionText), pair.AnswerText) << pair.ExpressionText;
        }
    }
}

// The check above is worth no more than its checker, so this feeds it known products: a dropped
// trailing zero, padding, a missing blank and, last, 12,06 with its inner zero lost.
TEST(ExerciseTables, TheExactProductCheckerRejectsAWrongAnswer)
{
    EXPECT_EQ(ExactProduct("1,2 * 0,1"), "0,12");
    EXPECT_EQ(ExactProduct("3,6 * 3,5"), "12,6");
    EXPECT_EQ(ExactProduct("56,1 * 0,001"), "0,0561");
    EXPECT_EQ(ExactProduct("4,8 *0,01"), "0,048");
    EXPECT_NE(ExactProduct("120,6 * 0,1"), "12,6");
}

// The tasks as the drill must hold them, byte for byte (the blank missing in
// "4,8 *0,01" included), with each answer's cell: figures of their own on
// purpose, the one place the tests hold the exercises themselves; every other
// test takes them from the tables.
TEST(ExerciseTables, TextsAreKeptByteForByte)
{
    struct TWritten {
        std::string_view Expression;
        std::string_view Answer;
        // Column first, then row, both counted from 0.
        TBoardCell AnswerCell;
    };
    // Indexed by task and then by tag, so the order of the rows matters.
    const TWritten written[TaskCount][PairCount] = {
        {{"1,2 * 0,1", "0,12", {3, 3}}, {"31,4 * 0,1", "3,14", {4, 4}}, {"0,1 * 0,1", "0,01", {4, 2}},
         {"120,6 * 0,1", "12,06", {3, 4}}, {"0,4 * 0,1", "0,04", {4, 3}}, {"28,3 * 0,1", "2,83", {2, 4}}},
        {{"2,4 * 0,1", "0,24", {3, 4}}, {"4,8 *0,01", "0,048", {4, 3}}, {"7,5 * 0,01", "0,075", {3, 3}},
         {"56,1 * 0,001", "0,0561", {2, 4}}, {"636,2 * 0,001", "0,6362", {4, 2}}, {"11,7 * 0,1", "1,17", {4, 4}}},
        {{"1,2 * 0,2", "0,24", {4, 3}}, {"0,7 * 0,4", "0,28", {3, 3}}, {"2,4 * 1,2", "2,88", {2, 4}},
         {"3,6 * 3,5", "12,6", {4, 2}}, {"12,1 * 0,6", "7,26", {4, 4}}, {"0,3 * 2,3", "0,69", {3, 4}}},
    };
    for (int number = 1; number <= TaskCount; ++number) {
        const TExerciseSet& task = TaskSet(number);
        EXPECT_EQ(task.Number, number);
        EXPECT_EQ(task.Heading, "Умножение десятичных дробей (задание " + std::to_string(number) + ")");
        for (int tag = 1; tag <= PairCount; ++tag) {
            SCOPED_TRACE(testing::Message() << "task " << number << ", tag " << tag);
            // Numbers and tags start at 1, the array at 0: task 2, tag 3 is written[1][2], "7,5 *
            // 0,01".
            const TWritten& wanted = written[number - 1][tag - 1];
            const TExercisePair& pair = PairByTag(task, tag);
            EXPECT_EQ(pair.ExpressionText, wanted.Expression);
            EXPECT_EQ(pair.AnswerText, wanted.Answer);
            EXPECT_EQ(pair.AnswerCell, wanted.AnswerCell);
        }
    }
}

TEST(ExerciseTables, EachTaskHasTagsOneToSixInOrderOnTheirExpressionCells)
{
    for (const TExerciseSet& task : TaskSets) {
        for (int tag = 1; tag <= PairCount; ++tag) {
            const TExercisePair& pair = PairByTag(task, tag);
            EXPECT_EQ(pair.Tag, tag);
            // ExpressionTag takes no task, so one assignment of cells to tags has to suit the
            // whole set of tasks.
            EXPECT_EQ(ExpressionTag(pair.ExpressionCell), tag);
            // Compares addresses, so the lookup must return the very entry of the table and not an
            // equal one.
            EXPECT_EQ(PairAtExpressionCell(task, pair.ExpressionCell), &pair);
            EXPECT_EQ(PairAtAnswerCell(task, pair.AnswerCell), &pair);
        }
    }
}

TEST(ExerciseTables, BoardRolesFormTwoTrianglesTurnedHalfAboutTheCentre)
{
    // Read backwards with E and A exchanged, the rows give the same board.
    EXPECT_EQ(RoleMap(), "EEE../EE.../E...A/...AA/..AAA/");
    for (int row = 0; row < BoardSize; ++row) {
        for (int column = 0; column < BoardSize; ++column) {
            const TBoardCell cell{column, row};
            // Comparing two booleans tests both directions: an answer cell must turn into an
            // expression cell, and a cell of another role must not.
            EXPECT_EQ(CellRole(cell) == TCardRole::Answer,
                      CellRole(HalfTurn(cell)) == TCardRole::Expression);
        }
    }
}

TEST(ExerciseTables, EveryTaskPlacesItsSixAnswersOnTheAnswerCellsOnce)
{
    for (const TExerciseSet& task : TaskSets) {
        // A set drops duplicates. Six distinct cells, each with the answer role, fill the six
        // answer cells of the role map exactly once.
        std::set<std::pair<int, int>> answerCells;
        for (const TExercisePair& pair : task.Pairs) {
            EXPECT_EQ(CellRole(pair.AnswerCell), TCardRole::Answer) << "task " << task.Number;
            answerCells.insert({pair.AnswerCell.Column, pair.AnswerCell.Row});
        }
        EXPECT_EQ(answerCells.size(), static_cast<std::size_t>(PairCount)) << "task " << task.Number;
    }
}

TEST(ExerciseTables, TheBlankCellsAreTheThirteenOthersInReadingOrder)
{
    // Index of the blank cell expected next; 25 cells less 6 expressions and 6 answers leave 13.
    std::size_t next = 0;
    for (int row = 0; row < BoardSize; ++row) {
        for (int column = 0; column < BoardSize; ++column) {
            const TBoardCell cell{column, row};
            if (CellRole(cell) != TCardRole::Blank)
                continue;
            // An ASSERT, since going on would index past the end of BlankCells.
            ASSERT_LT(next, BlankCells.size());
            EXPECT_EQ(BlankCells[next++], cell);
            EXPECT_EQ(ExpressionTag(cell), 0);
            for (const TExerciseSet& task : TaskSets) {
                EXPECT_EQ(PairAtExpressionCell(task, cell), nullptr);
                EXPECT_EQ(PairAtAnswerCell(task, cell), nullptr);
            }
        }
    }
    // Catches surplus entries at the end of the list, which the loop would not reach.
    EXPECT_EQ(next, BlankCells.size());
}
