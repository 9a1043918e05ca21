#pragma once

// What changes while the drill runs, and the rules that change it. The window
// turns each click into one operation here and then shows the state.

#include "TExerciseSet.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

// Colour roles; which colour a role is on screen is the window's business.
enum class TCardColour { ExpressionColour, AnswerColour, ErrorColour };

struct TCardState {
    std::string_view Text; // the card's text from the task tables, or empty
    TCardColour Colour = TCardColour::ExpressionColour;

    friend constexpr bool operator==(const TCardState&, const TCardState&) = default;
};

enum class TAnswerOutcome {
    Right,     // the answer belongs to the selected expression: the pair is matched
    Wrong,     // the card turned red and an error was counted
    OutOfPlay, // the pair was matched already: nothing changed
};

// A counter that keeps its maximum instead of wrapping round to a negative count.
constexpr std::int32_t SaturatingIncrement(std::int32_t value)
{
    return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1;
}

class TDrillState {
public:
    TDrillState(); // help hidden, task 1 started

    void StartTask(int number);
    void SelectExpression(int tag);
    TAnswerOutcome TryAnswer(int tag);
    void ShowHelp() { FHelpVisible = true; }
    void HideHelp() { FHelpVisible = false; }

    int ActiveTask() const { return FActiveTask; }
    std::int32_t SelectedTag() const { return FSelectedTag; } // 0: nothing selected
    std::int32_t DoneCount() const { return FDoneCount; }
    std::int32_t ErrorCount() const { return FErrorCount; }
    const TCardState& Expression(int tag) const { return FExpression[Index(tag)]; }
    const TCardState& Answer(int tag) const { return FAnswer[Index(tag)]; }
    bool HelpVisible() const { return FHelpVisible; }

    // A matched pair is out of play until its task is started again.
    bool Matched(int tag) const { return FMatched[Index(tag)]; }

private:
    static std::size_t Index(int tag);

    int FActiveTask = 1;
    std::int32_t FSelectedTag = 0;
    std::int32_t FDoneCount = 0;
    std::int32_t FErrorCount = 0;
    std::array<TCardState, PairCount> FExpression{};
    std::array<TCardState, PairCount> FAnswer{};
    std::array<bool, PairCount> FMatched{};
    bool FHelpVisible = false;
};
