/*
 * Plays scripted click sequences on a TDrillState and compares what a player would see afterwards
 * with a row of expected values. Play turns a string of moves into calls on the state and hands
 * back the outcome of the last answer tried. The colours of the six cards on a side are flattened
 * into six letters, so one string comparison covers that side. Separate tests cover the card texts
 * after a task change, a long run of wrong clicks and the counter's upper limit.
 */
#include "TDrillState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// A click sequence in words: "E3" selects expression 3, "A3" tries answer 3,
// "T2" starts task 2, "H+" / "H-" show and hide help.
TAnswerOutcome Play(TDrillState& state, const std::string& moves)
{
    // A sequence without an answer move returns this start value, which is why rows such as "E4"
    // expect OutOfPlay. Moves after the last answer leave it alone: "E1 A1 A2 T3" still reports
    // the Wrong of A2.
    TAnswerOutcome last = TAnswerOutcome::OutOfPlay;
    std::istringstream words(moves);
    std::string move;
    // Extraction splits at white space, so an empty script runs no move and leaves the state as
    // constructed.
    while (words >> move) {
        const char kind = move.at(0);
        // One digit is read, so '3' - '0' gives 3. For "H+" the subtraction gives a meaningless
        // -5, which the 'H' branch does not use. A move of one character makes at(1) throw, which
        // fails the test.
        const int argument = move.at(1) - '0';
        switch (kind) {
        case 'E': state.SelectExpression(argument); break;
        case 'A': last = state.TryAnswer(argument); break;
        case 'T': state.StartTask(argument); break;
        case 'H': move.at(1) == '+' ? state.ShowHelp() : state.HideHelp(); break;
        // Records a failure without leaving the loop, so the remaining moves still run.
        default: ADD_FAILURE() << "unknown move " << move;
        }
    }
    return last;
}

char Letter(TCardColour colour)
{
    switch (colour) {
    case TCardColour::ExpressionColour: return 'e';
    case TCardColour::AnswerColour: return 'a';
    case TCardColour::ErrorColour: return 'r';
    }
    // Reached by a value outside the three enumerators. No expected string holds '?', so the
    // comparison then fails.
    return '?';
}

// Tag 1 is the leftmost letter: "aeeeee" says that expression 1 has taken the answer colour.
std::string ExpressionColours(const TDrillState& state)
{
    std::string letters;
    for (int tag = 1; tag <= PairCount; ++tag)
        letters += Letter(state.Expression(tag).Colour);
    return letters;
}

// "eraaaa" says that answer 1 is matched, answer 2 was a wrong try and the other four are
// untouched.
std::string AnswerColours(const TDrillState& state)
{
    std::string letters;
    for (int tag = 1; tag <= PairCount; ++tag)
        letters += Letter(state.Answer(tag).Colour);
    return letters;
}

struct TRuleCase {
    const char* Name;
    const char* Moves;
    TAnswerOutcome LastOutcome; // of the last answer move, if any
    int Task;
    // 0 stands for no selection. A match keeps its tag here, so "E1 A1" expects 1.
    int Selected;
    int Done;
    int Errors;
    bool Help;
    const char* ExpressionColours; // by tag: e expression, a answer, r error colour
    const char* AnswerColours;
};

// GoogleTest prints a failing parameter through this operator; without it the row would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const TRuleCase& rule)
{
    return out << rule.Name << ": " << rule.Moves;
}

constexpr auto Right = TAnswerOutcome::Right;
constexpr auto Wrong = TAnswerOutcome::Wrong;
constexpr auto OutOfPlay = TAnswerOutcome::OutOfPlay;

// Empty because the test body builds a new TDrillState for its row, so rows share nothing.
class DrillRules : public testing::TestWithParam<TRuleCase> {};

} // namespace

TEST_P(DrillRules, AClickSequenceLeavesTheExpectedState)
{
    const TRuleCase& rule = GetParam();
    TDrillState state;
    const TAnswerOutcome last = Play(state, rule.Moves);

    EXPECT_EQ(last, rule.LastOutcome);
    EXPECT_EQ(state.ActiveTask(), rule.Task);
    EXPECT_EQ(state.SelectedTag(), rule.Selected);
    EXPECT_EQ(state.DoneCount(), rule.Done);
    EXPECT_EQ(state.ErrorCount(), rule.Errors);
    EXPECT_EQ(state.HelpVisible(), rule.Help);
    // The left side is a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(ExpressionColours(state), rule.ExpressionColours);
    EXPECT_EQ(AnswerColours(state), rule.AnswerColours);

    // A matched pair shows no text; every other card shows its own task's text.
    int matched = 0;
    // Takes the texts from the task the row expects, not from the state, so a state on the wrong
    // task fails here as well.
    for (const TExercisePair& pair : TaskSet(rule.Task).Pairs) {
        const bool isMatched = state.Matched(pair.Tag);
        matched += isMatched ? 1 : 0;
        EXPECT_EQ(state.Expression(pair.Tag).Text, isMatched ? "" : pair.ExpressionText) << "tag " << pair.Tag;
        EXPECT_EQ(state.Answer(pair.Tag).Text, isMatched ? "" : pair.AnswerText) << "tag " << pair.Tag;
    }
    // Ties the counter to the cards: after "E1 A1 A1 A1" one tag is matched, so a pair counted
    // twice would show.
    EXPECT_EQ(state.DoneCount(), matched);
}

// The last row traced: E2 A2 matches pair 2, giving "eaeeee" and one done; A1 under the surviving
// selection 2 is an error and turns answer 1 red, giving "reaaaa"; H+ changes the help flag alone.
INSTANTIATE_TEST_SUITE_P(
    ClickSequences, DrillRules,
    testing::Values(
        TRuleCase{"a new drill is on task 1 with help hidden", "", OutOfPlay, 1, 0, 0, 0, false, "eeeeee", "aaaaaa"},
        TRuleCase{"selecting shows nothing", "E4", OutOfPlay, 1, 4, 0, 0, false, "eeeeee", "aaaaaa"},
        TRuleCase{"a right match swaps colours and empties both cards", "E1 A1", Right, 1, 1, 1, 0, false, "aeeeee", "eaaaaa"},
        TRuleCase{"an answer before any selection is wrong", "A3", Wrong, 1, 0, 0, 1, false, "eeeeee", "aaraaa"},
        TRuleCase{"an answer of another tag is wrong and keeps its text", "E2 A1", Wrong, 1, 2, 0, 1, false, "eeeeee", "raaaaa"},
        TRuleCase{"a second selection replaces the first", "E1 E2 A2", Right, 1, 2, 1, 0, false, "eaeeee", "aeaaaa"},
        TRuleCase{"the selection survives a match", "E1 A1 A2", Wrong, 1, 1, 1, 1, false, "aeeeee", "eraaaa"},
        TRuleCase{"a red card that is then matched takes the expression colour", "A1 E1 A1", Right, 1, 1, 1, 1, false, "aeeeee", "eaaaaa"},
        TRuleCase{"a matched answer clicked again counts nothing", "E1 A1 A1 A1", OutOfPlay, 1, 1, 1, 0, false, "aeeeee", "eaaaaa"},
        TRuleCase{"a matched answer clicked under another selection stays as it is", "E1 A1 E2 A1", OutOfPlay, 1, 2, 1, 0, false, "aeeeee", "eaaaaa"},
        TRuleCase{"a matched expression cannot be selected", "E1 A1 E2 E1", Right, 1, 2, 1, 0, false, "aeeeee", "eaaaaa"},
        TRuleCase{"a restarted task can be matched again", "E1 A1 T1 E1 A1 E1 A2", Wrong, 1, 1, 1, 1, false, "aeeeee", "eraaaa"},
        TRuleCase{"all six matched make six and no more", "E1 A1 E2 A2 E3 A3 E4 A4 E5 A5 E6 A6 A6 E6 A6", OutOfPlay, 1, 6, 6, 0, false, "aaaaaa", "eeeeee"},
        TRuleCase{"restarting the task restores everything", "E1 A1 A2 A3 T1", Wrong, 1, 0, 0, 0, false, "eeeeee", "aaaaaa"},
        TRuleCase{"another task starts fresh", "E1 A1 A2 T3", Wrong, 3, 0, 0, 0, false, "eeeeee", "aaaaaa"},
        TRuleCase{"coming back to a task restarts it", "T2 E5 A5 A1 T1 T2", Wrong, 2, 0, 0, 0, false, "eeeeee", "aaaaaa"},
        TRuleCase{"a task start leaves help open", "H+ T2 T2", OutOfPlay, 2, 0, 0, 0, true, "eeeeee", "aaaaaa"},
        TRuleCase{"a task start leaves help closed", "H+ H- T3", OutOfPlay, 3, 0, 0, 0, false, "eeeeee", "aaaaaa"},
        TRuleCase{"help touches nothing else", "E2 A2 A1 H+", Wrong, 1, 2, 1, 1, true, "eaeeee", "reaaaa"}));

TEST(DrillState, TheTextsFollowTheActiveTask)
{
    TDrillState state;
    // A new state is already on task 1, so the loop starts elsewhere and comes back to it last.
    for (const int task : {2, 3, 1}) {
        state.StartTask(task);
        for (const TExercisePair& pair : TaskSet(task).Pairs) {
            EXPECT_EQ(state.Expression(pair.Tag).Text, pair.ExpressionText) << "task " << task;
            EXPECT_EQ(state.Answer(pair.Tag).Text, pair.AnswerText) << "task " << task;
        }
    }
}

TEST(DrillState, ErrorsAreCountedForEveryWrongClick)
{
    TDrillState state;
    // click % PairCount + 1 runs through tags 1 to 6 again and again. No expression is selected,
    // so each try is wrong, and a card that is already red must still add to the count.
    for (int click = 0; click < 1000; ++click)
        EXPECT_EQ(state.TryAnswer(click % PairCount + 1), TAnswerOutcome::Wrong);
    EXPECT_EQ(state.ErrorCount(), 1000);
    EXPECT_EQ(AnswerColours(state), "rrrrrr");
}

TEST(DrillState, CountersKeepTheirMaximumInsteadOfWrapping)
{
    // The helper is checked directly, since clicking up to this limit would take over two thousand
    // million tries. From max - 1, the first step reaches max and the second must stay there.
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    static_assert(SaturatingIncrement(0) == 1);
    static_assert(SaturatingIncrement(max - 1) == max);
    static_assert(SaturatingIncrement(max) == max);
    EXPECT_EQ(SaturatingIncrement(SaturatingIncrement(max - 1)), max);
}
