#pragma once

#include "TBoardNames.h"
#include "TDrillState.h"
#include "TExerciseSet.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class TClickFilter;
class TColourBox;
class TCounter;
struct TControlSpec;

// The system colour that marks an unmatched answer card. Qt's palette has no
// inactive-caption role, so this is the common desktop default, moved away
// from the palette's button colour if a theme happens to make the two alike.
QColor InactiveCaptionColour(const QPalette& palette);

// The program's one window: a view of the drill state. Each click becomes one
// drill operation, and then the window shows the state.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    const TDrillState& State() const { return FState; }
    // The colour a card of the given role shows on screen.
    QColor ColourOf(TCardColour colour) const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TCardControls {
        TColourBox* Box = nullptr;
        QLabel* Label = nullptr;
    };
    struct TBoardControls {
        QGroupBox* Panel = nullptr;
        std::array<TCardControls, PairCount> Expression{};
        std::array<TCardControls, PairCount> Answer{};
    };

    void BuildControls();
    QWidget* BuildControl(const TControlSpec& spec, QWidget* parent);
    QGroupBox* BuildTaskPanel(int task, QWidget* parent);
    TCardControls BuildCard(QGroupBox* panel, TCardRole role, const TExercisePair& pair, TCardName name);
    template <typename TControl> TControl* Control(const char* name) const;

    void FormCreate();
    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void ExpressionCardClick(QWidget* sender);
    void AnswerCardClick(QWidget* sender);

    void TaskStart(int task);
    void ShowCard(const TCardControls& card, const TCardState& state, bool sizeToText);
    void ShowBoard();
    void ShowCounters();
    void ShowHelpState();

    TDrillState FState;
    std::array<TBoardControls, TaskCount> FBoards{};
    TClickFilter* FExpressionClicks = nullptr;
    TClickFilter* FAnswerClicks = nullptr;
    TCounter* FDoneCounter = nullptr;
    TCounter* FErrorCounter = nullptr;
    QGroupBox* FHelp = nullptr;
    bool FActivated = false;
};
