#pragma once

#include "TBoardNames.h"
#include "TColourScheme.h"
#include "TControlSpec.h"
#include "TDrillState.h"
#include "TExerciseSet.h"
#include "TScreenFit.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QScreen;
class TAnnouncer;
class TClickFilter;
class TColourBox;
class TCounter;

// The program's one window: a view of the drill state. Each click becomes one
// drill operation, and then the window shows the state.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // scale: how much smaller than laid out the desktop asks the window to be,
    // 1 or less; the window also shrinks by itself to fit a small screen.
    explicit TForm1(qreal scale = 1);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    const TDrillState& State() const { return FState; }
    // The colour a card of the given role shows on screen.
    QColor ColourOf(TCardColour colour) const { return FScheme.Card(colour).Background; }
    const TColourScheme& Scheme() const { return FScheme; }
    // Where the window opened and the scale it is laid out at, for the screen
    // it opened on and the frame the window manager gave it.
    const TScreenFit& Fit() const { return FFit; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TCardControls {
        TColourBox* Box = nullptr;
        QLabel* Label = nullptr;
    };
    // How a control takes its size once placed at the window's scale.
    enum class TSizing {
        AsLaidOut,
        ToContent,      // its size hint (a label of the help: once the help first opens)
        AtLeastContent, // a wrapped text: fonts round to whole pixels and boxes do not
        ToText,         // an answer's label: the width of its text
    };
    // A control's place in the layout's own pixels, relative to its parent, and
    // its font; the window scales both.
    struct TLaidOut {
        QWidget* Control = nullptr;
        QRect Geometry;
        std::optional<TFontRole> Font{}; // none: the window's own
        TSizing Sizing = TSizing::AsLaidOut;
        QString Picture{}; // the file of the picture a label shows at its size, if any
    };
    struct TBoardControls {
        QGroupBox* Panel = nullptr;
        std::array<TCardControls, PairCount> Expression{};
        std::array<TCardControls, PairCount> Answer{};
        std::array<TColourBox*, BoardSize * BoardSize> Cells{}; // every card and blank, row by row
        TColourBox* Entry = nullptr; // the one cell of the board in the Tab order: where the focus last was
    };

    void BuildControls();
    void ApplyScheme();
    QWidget* BuildControl(const TControlSpec& spec, QWidget* parent);
    QGroupBox* BuildTaskPanel(int task, QWidget* parent);
    TCardControls BuildCard(QGroupBox* panel, int task, TCardRole role, const TExercisePair& pair, TCardName name);
    template <typename TControl> TControl* Control(const char* name) const;
    void LayOut();
    void Refit(const TScreenFit& fit);
    void FollowScreen(QScreen* screen);
    void QueueScreenFit();
    void FitToScreen();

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
    void EnterBoardAt(TBoardControls& board, TColourBox* cell);
    void FocusChanged(QWidget* now);
    void KeepEntryOnScreen();
    void BlankClick(QWidget* sender);
    void FollowClickWithFocus(QWidget* sender);
    void TaskStart(int task);
    void ShowCard(const TCardControls& card, const TCardState& state, bool inPlay, bool sizeToText);
    void ShowTaskPanels();
    void ShowBoard();
    void ShowCounters();
    void ShowHelpState();
    QString HelpWords() const;

    TColourScheme FScheme;
    qreal FAskedScale;
    TScreenFit FFit;
    std::vector<TLaidOut> FLayout;
    int FTaskPanelWidth = 0;
    int FOverlayWidth = 0;
    TDrillState FState;
    std::array<TBoardControls, TaskCount> FBoards{};
    TClickFilter* FExpressionClicks = nullptr;
    TClickFilter* FAnswerClicks = nullptr;
    TClickFilter* FBlankClicks = nullptr;
    TCounter* FDoneCounter = nullptr;
    TCounter* FErrorCounter = nullptr;
    QGroupBox* FHelp = nullptr;
    TAnnouncer* FAnnouncer = nullptr;
    QMetaObject::Connection FFocusFollower; // the application's focus changes, while the window is whole
    bool FActivated = false;
    bool FPlacedByItsFrame = false;
    QPointer<QScreen> FFollowedScreen; // the screen whose changes the window follows
    bool FFollowingScreens = false;
    bool FScreenFitQueued = false;
};
