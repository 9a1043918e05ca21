#pragma once

#include "TBoardNames.h"
#include "TColourScheme.h"
#include "TDrillState.h"
#include "TExerciseSet.h"
#include "TScreenFit.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class TAnnouncer;
class TClickFilter;
class TColourBox;
class TCounter;
struct TControlSpec;

// The program's one window: a view of the drill state. Each click becomes one
// drill operation, and then the window shows the state.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // scale: how much smaller than laid out the desktop asks the window to be,
    // 1 or less; the window also shrinks by itself to fit a small screen.
    explicit TForm1(qreal scale = 1);

    const TDrillState& State() const { return FState; }
    // The colour a card of the given role shows on screen.
    QColor ColourOf(TCardColour colour) const { return FScheme.Card(colour).Background; }
    const TColourScheme& Scheme() const { return FScheme; }
    // Where the window opened and the scale it is laid out at, for the screen it opened on.
    const TScreenFit& Fit() const { return FFit; }

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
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
        std::array<TColourBox*, BoardSize * BoardSize> Cells{}; // every card and blank, row by row
    };

    void BuildControls();
    void ApplyScheme();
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

    bool MoveFocusOnBoard(int key);
    void FollowClickWithFocus(QWidget* sender);
    void TaskStart(int task);
    void ShowCard(const TCardControls& card, const TCardState& state, bool sizeToText);
    void ShowBoard();
    void ShowCounters();
    void ShowHelpState();
    QString HelpWords() const;

    TColourScheme FScheme;
    TScreenFit FFit;
    int FTaskPanelWidth = 0;
    int FOverlayWidth = 0;
    TDrillState FState;
    std::array<TBoardControls, TaskCount> FBoards{};
    TClickFilter* FExpressionClicks = nullptr;
    TClickFilter* FAnswerClicks = nullptr;
    TCounter* FDoneCounter = nullptr;
    TCounter* FErrorCounter = nullptr;
    QGroupBox* FHelp = nullptr;
    TAnnouncer* FAnnouncer = nullptr;
    bool FActivated = false;
    bool FPlacedByItsFrame = false;
};
