/*
 * Runs one task's matching round: StartTask deals the cards, SelectExpression remembers a tag, and
 * TryAnswer judges an answer against it.
 */
#include "TDrillState.h"

#include <cassert>

TDrillState::TDrillState()
{
    StartTask(1);
}

std::size_t TDrillState::Index(int tag)
{
    assert(tag >= 1 && tag <= PairCount);
    return static_cast<std::size_t>(tag - 1);
}

// Leaves FHelpVisible as it is, so a restart neither opens nor hides the help.
void TDrillState::StartTask(int number)
{
    FActiveTask = number;
    FSelectedTag = 0;
    FDoneCount = 0;
    FErrorCount = 0;
    FMatched.fill(false);
    for (const TExercisePair& pair : TaskSet(number).Pairs) {
        FExpression[Index(pair.Tag)] = {pair.ExpressionText, TCardColour::ExpressionColour};
        FAnswer[Index(pair.Tag)] = {pair.AnswerText, TCardColour::AnswerColour};
    }
}

void TDrillState::SelectExpression(int tag)
{
    if (!Matched(tag))
        FSelectedTag = tag;
}

TAnswerOutcome TDrillState::TryAnswer(int tag)
{
    if (Matched(tag))
        return TAnswerOutcome::OutOfPlay;
    // Tags start at 1, so while FSelectedTag is 0 no answer can match.
    if (tag == FSelectedTag) {
        FMatched[Index(tag)] = true;
        FExpression[Index(tag)] = {{}, TCardColour::AnswerColour};
        FAnswer[Index(tag)] = {{}, TCardColour::ExpressionColour};
        FDoneCount = SaturatingIncrement(FDoneCount);
        return TAnswerOutcome::Right;
    }
    // The selection stays for another try; the red lasts until this pair is matched or a task
    // starts.
    FAnswer[Index(tag)].Colour = TCardColour::ErrorColour;
    FErrorCount = SaturatingIncrement(FErrorCount);
    return TAnswerOutcome::Wrong;
}
