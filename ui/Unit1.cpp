#include "Unit1.h"

#include "TAccessibleFactory.h"
#include "TAnnouncer.h"
#include "TClickFilter.h"
#include "TColourBox.h"
#include "TControlSpec.h"
#include "TCounter.h"
#include "TLabelText.h"
#include "TPictures.h"
#include "TSpokenWords.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// A panel is shown by its width, and off the screen it is hidden and disabled
// as well, so that neither the keyboard nor a screen reader reaches the
// controls that width 0 leaves undrawn.
void ShowPanel(QWidget* panel, int width)
{
    panel->resize(width, panel->height());
    if (width > 0) {
        panel->setEnabled(true);
        panel->show();
    } else {
        panel->hide();
        panel->setEnabled(false);
    }
}

// The card a box or its text label belongs to.
TColourBox* CardBox(QWidget* control)
{
    auto* box = qobject_cast<TColourBox*>(control);
    if (!box)
        box = qobject_cast<TColourBox*>(control->parentWidget());
    Q_ASSERT(box && box->Kind() == TBoxKind::Card);
    return box;
}

int CardTag(QWidget* control)
{
    return CardBox(control)->Tag();
}

} // namespace

TForm1::TForm1(qreal scale)
    // MSWindowsFixedSizeDialogHint: without it Windows keeps a resizing border on a fixed-size window.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , FScheme(QApplication::palette(this))
    , FAskedScale(scale)
    , FFit(TScreenFit::BeforeFramed(ClientSize, scale))
    , FExpressionClicks(new TClickFilter(this))
    , FAnswerClicks(new TClickFilter(this))
    , FBlankClicks(new TClickFilter(this))
{
    InstallAccessibleFactory();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(WindowTitle));
    setAccessibleName(SpokenWords::Window());
    setAutoFillBackground(true);
    // Before the controls, which measure their captions as they are made: in
    // the toolkit's default font they would load a font the window never shows.
    setFont(FontFor(TFontRole::Form, FFit.Scale));

    BuildControls();
    FHelp = Control<QGroupBox>(HelpBoxName);
    LayOut();
    ApplyScheme();
    connect(FExpressionClicks, &TClickFilter::Clicked, this, &TForm1::ExpressionCardClick);
    connect(FAnswerClicks, &TClickFilter::Clicked, this, &TForm1::AnswerCardClick);
    connect(FBlankClicks, &TClickFilter::Clicked, this, &TForm1::BlankClick);
    FFocusFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    const std::pair<const char*, void (TForm1::*)()> buttons[] = {
        {HelpButtonName, &TForm1::BitBtn1Click}, {CloseHelpButtonName, &TForm1::BitBtn2Click},
        {TaskButtonNames[0], &TForm1::BitBtn3Click}, {TaskButtonNames[1], &TForm1::BitBtn4Click},
        {TaskButtonNames[2], &TForm1::BitBtn5Click}, {ExitButtonName, &TForm1::BitBtn6Click},
    };
    for (const auto& [name, handler] : buttons)
        connect(Control<QPushButton>(name), &QPushButton::clicked, this, handler);
    FDoneCounter = Control<TCounter>(DoneCounterName);
    FErrorCounter = Control<TCounter>(ErrorCounterName);
    FDoneCounter->SetKind(SpokenWords::TCount::Done);
    FErrorCounter->SetKind(SpokenWords::TCount::Errors);
    // Each caption names the control it stands over; a screen reader reads the
    // button's caption as its name, and a counter's caption before its count.
    const std::pair<const char*, const char*> captions[] = {
        {HelpCaptionName, HelpButtonName}, {DoneCaptionName, DoneCounterName}, {ErrorCaptionName, ErrorCounterName}};
    for (const auto& [caption, control] : captions) {
        auto* label = Control<QLabel>(caption);
        label->setBuddy(Control<QWidget>(control));
        label->buddy()->setAccessibleName(label->text());
    }
    Control<QLabel>(OwlName)->setAccessibleName(SpokenWords::Owl());
    FAnnouncer = new TAnnouncer(this);

    FormCreate();
}

// The focus moves as the window's controls go, after this part of it is gone.
TForm1::~TForm1()
{
    disconnect(FFocusFollower);
}

template <typename TControl>
TControl* TForm1::Control(const char* name) const
{
    auto* control = findChild<TControl*>(QLatin1String(name));
    Q_ASSERT(control);
    return control;
}

void TForm1::BuildControls()
{
    QHash<QLatin1String, QWidget*> parents;
    for (const TControlSpec& spec : WindowControls) {
        QWidget* parent = *spec.Parent ? parents.value(QLatin1String(spec.Parent)) : this;
        Q_ASSERT(parent);
        QWidget* control = BuildControl(spec, parent);
        control->setObjectName(QLatin1String(spec.Name));
        parents.insert(QLatin1String(spec.Name), control);
    }
}

// Every colour group alike: a theme's dimmed text for an inactive window could
// fall below the contrast that the active one reaches.
void TForm1::ApplyScheme()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, FScheme.Window().Background);
    colours.setColor(QPalette::WindowText, FScheme.Window().Text);
    colours.setColor(QPalette::Button, FScheme.Button().Background);
    colours.setColor(QPalette::ButtonText, FScheme.Button().Text);
    setPalette(colours);
    // The task panels, their blank cells, the help and the counters wear the window's colour; a card its own.
    for (TColourBox* box : findChildren<TColourBox*>()) {
        if (box->Kind() != TBoxKind::Card)
            box->SetColour(FScheme.Window());
    }
    for (TCounter* counter : findChildren<TCounter*>())
        counter->SetBackground(FScheme.Window().Background);
    for (const TControlSpec& spec : WindowControls) {
        if (spec.Font != TFontRole::HelpTitle)
            continue;
        auto* title = Control<QWidget>(spec.Name);
        QPalette titleColours = title->palette();
        titleColours.setColor(QPalette::WindowText, FScheme.HelpTitle());
        title->setPalette(titleColours);
    }
}

QWidget* TForm1::BuildControl(const TControlSpec& spec, QWidget* parent)
{
    const QString text = QString::fromUtf8(spec.Text);
    QWidget* control = nullptr;
    switch (spec.Kind) {
    case TControlKind::TaskPanel:
        control = BuildTaskPanel(spec.Task, parent);
        break;
    case TControlKind::Box:
        control = new TColourBox(parent, TBoxKind::Plain);
        break;
    case TControlKind::Label:
    case TControlKind::WrapLabel: {
        const bool wrapped = spec.Kind == TControlKind::WrapLabel;
        auto* label = new QLabel(wrapped ? WrappedAt(text, FontFor(spec.Font), spec.Geometry.width()) : text, parent);
        label->setTextFormat(Qt::PlainText);
        if (wrapped)
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control = label;
        break;
    }
    case TControlKind::Counter:
        control = new TCounter(text, parent);
        break;
    case TControlKind::Button:
        control = new QPushButton(text, parent);
        break;
    case TControlKind::Picture:
        control = new QLabel(parent);
        break;
    }
    TLaidOut laidOut{.Control = control, .Geometry = spec.Geometry};
    if (spec.Kind != TControlKind::Box)
        laidOut.Font = spec.Font;
    if (spec.Kind == TControlKind::WrapLabel)
        laidOut.Sizing = TSizing::AtLeastContent;
    else if (spec.Geometry.size().isNull())
        laidOut.Sizing = TSizing::ToContent;
    if (spec.Kind == TControlKind::Picture)
        laidOut.Picture = text;
    FLayout.push_back(laidOut);
    return control;
}

// Every control placed, sized and lettered at the window's scale.
void TForm1::LayOut()
{
    setFixedSize(FFit.Scaled(ClientSize.width()), FFit.Scaled(ClientSize.height()));
    setFont(FontFor(TFontRole::Form, FFit.Scale));
    for (const TLaidOut& laidOut : FLayout) {
        QWidget* control = laidOut.Control;
        if (laidOut.Font)
            control->setFont(FontFor(*laidOut.Font, FFit.Scale));
        control->setGeometry(FFit.Scaled(laidOut.Geometry));
        switch (laidOut.Sizing) {
        case TSizing::AsLaidOut:
            break;
        case TSizing::ToContent:
            // Text in the hidden help box is measured when the box first opens,
            // so its italic face is loaded only for a pupil who asks for help.
            if (control->parentWidget() != FHelp || FState.HelpVisible())
                control->resize(control->sizeHint());
            break;
        case TSizing::AtLeastContent:
            control->resize(control->size().expandedTo(control->sizeHint()));
            break;
        case TSizing::ToText:
            SizeToText(static_cast<QLabel*>(control));
            break;
        }
        if (!laidOut.Picture.isEmpty()) {
            const qreal pixels = devicePixelRatioF();
            const QIcon picture = PictureFor(laidOut.Picture, laidOut.Geometry.size(), control->size() * pixels);
            static_cast<QLabel*>(control)->setPixmap(picture.pixmap(control->size(), pixels));
        }
    }
    FTaskPanelWidth = FBoards[0].Panel->width();
    FOverlayWidth = FHelp->width();
}

// Laid out again at another scale, the window shows what it showed.
void TForm1::Refit(const TScreenFit& fit)
{
    FFit = fit;
    LayOut();
    ShowTaskPanels();
    ShowPanel(FHelp, FState.HelpVisible() ? FOverlayWidth : 0);
}

QGroupBox* TForm1::BuildTaskPanel(int task, QWidget* parent)
{
    const TExerciseSet& exercises = TaskSet(task);
    const TBoardNames& names = BoardNames[static_cast<std::size_t>(task - 1)];
    TBoardControls& board = FBoards[static_cast<std::size_t>(task - 1)];
    board.Panel = new TColourBox(parent, TBoxKind::Board, 0, QString::fromUtf8(exercises.Heading));
    board.Panel->setAccessibleName(SpokenWords::Board(task));
    std::size_t blank = 0;
    for (int row = 0; row < BoardSize; ++row) {
        for (int column = 0; column < BoardSize; ++column) {
            const TBoardCell cell{column, row};
            TColourBox*& box = board.Cells[static_cast<std::size_t>(row * BoardSize + column)];
            if (const TExercisePair* pair = PairAtExpressionCell(exercises, cell)) {
                const auto index = static_cast<std::size_t>(pair->Tag - 1);
                board.Expression[index] =
                    BuildCard(board.Panel, task, TCardRole::Expression, *pair, names.Expression[index]);
                box = board.Expression[index].Box;
            } else if (const TExercisePair* pair = PairAtAnswerCell(exercises, cell)) {
                const auto index = static_cast<std::size_t>(pair->Tag - 1);
                board.Answer[index] = BuildCard(board.Panel, task, TCardRole::Answer, *pair, names.Answer[index]);
                box = board.Answer[index].Box;
            } else {
                Q_ASSERT(BlankCells[blank] == cell);
                box = new TColourBox(board.Panel, TBoxKind::Blank);
                box->setObjectName(BoxName(names.Blank[blank++]));
                FLayout.push_back({.Control = box, .Geometry = CellGeometry(cell)});
                box->setAccessibleName(SpokenWords::Blank());
                FBlankClicks->Watch(box);
            }
            box->setFocusPolicy(Qt::NoFocus);
        }
    }
    EnterBoardAt(board, board.Cells[0]);
    return board.Panel;
}

TForm1::TCardControls TForm1::BuildCard(QGroupBox* panel, int task, TCardRole role, const TExercisePair& pair,
                                        TCardName name)
{
    const bool expression = role == TCardRole::Expression;
    TCardControls card;
    card.Box = new TColourBox(panel, TBoxKind::Card, pair.Tag);
    card.Box->setObjectName(BoxName(name.Box));
    FLayout.push_back({.Control = card.Box, .Geometry = CellGeometry(expression ? pair.ExpressionCell : pair.AnswerCell)});
    card.Box->setCursor(Qt::PointingHandCursor);
    card.Label = new QLabel(card.Box);
    card.Label->setObjectName(LabelName(name.Label));
    card.Label->setTextFormat(Qt::PlainText);
    if (expression) {
        FLayout.push_back({.Control = card.Label,
                           .Geometry = QRect(0, CardTextTop, ExpressionTextWidth, CardTextHeight),
                           .Font = TFontRole::Normal});
        card.Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    } else {
        // Sized to its text; the left edge stays where the text starts.
        FLayout.push_back({.Control = card.Label,
                           .Geometry = QRect(AnswerTextLeft(task, pair.Tag), CardTextTop, 0, CardTextHeight),
                           .Font = TFontRole::Normal,
                           .Sizing = TSizing::ToText});
        card.Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    TClickFilter* clicks = expression ? FExpressionClicks : FAnswerClicks;
    clicks->Watch(card.Box);
    clicks->Watch(card.Label);
    connect(card.Box, &TColourBox::Pressed, clicks, &TClickFilter::Press);
    // Every board starts out showing its task as a fresh start would.
    if (expression)
        ShowCard(card, {pair.ExpressionText, TCardColour::ExpressionColour}, true, false);
    else
        ShowCard(card, {pair.AnswerText, TCardColour::AnswerColour}, true, true);
    return card;
}

void TForm1::FormCreate()
{
    move(FFit.FramePosition);
    FState.HideHelp();
    ShowHelpState();
    Control<QPushButton>(TaskButtonNames[0])->click();
}

// The frame is known once the window manager has framed the window: where it
// differs from the one assumed, the window is fitted once more by the real
// one, laid out at the scale that frame leaves room for, and placed by it.
void TForm1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    const QRect frame = frameGeometry();
    if (FPlacedByItsFrame || frame.size() == size() || !screen())
        return;
    FPlacedByItsFrame = true;
    const TScreenFit fit
        = TScreenFit::Framed(screen(), ClientSize, FAskedScale, TScreenFit::FrameMargins(frame, geometry()));
    if (fit.Scale != FFit.Scale)
        Refit(fit);
    if (fit.FramePosition != pos())
        move(fit.FramePosition);
}

// From its first showing on, the window follows its screen: a change of the
// screen's size or available area, another screen (the window moved, or the
// one it was on gone), a screen added or made the main one (an output come
// back where none was active) fits it again as at start. A change comes as
// several signals; the window is fitted once they have been handled.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(FFollowingScreens, true))
        return;
    connect(windowHandle(), &QWindow::screenChanged, this, &TForm1::FollowScreen);
    connect(qApp, &QGuiApplication::screenAdded, this, &TForm1::QueueScreenFit);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TForm1::QueueScreenFit);
    FFollowedScreen = screen();
    if (FFollowedScreen) {
        connect(FFollowedScreen, &QScreen::geometryChanged, this, &TForm1::QueueScreenFit);
        connect(FFollowedScreen, &QScreen::availableGeometryChanged, this, &TForm1::QueueScreenFit);
    }
}

void TForm1::FollowScreen(QScreen* screen)
{
    if (FFollowedScreen)
        disconnect(FFollowedScreen, nullptr, this, nullptr);
    FFollowedScreen = screen;
    if (screen) {
        connect(screen, &QScreen::geometryChanged, this, &TForm1::QueueScreenFit);
        connect(screen, &QScreen::availableGeometryChanged, this, &TForm1::QueueScreenFit);
    }
    QueueScreenFit();
}

void TForm1::QueueScreenFit()
{
    if (!std::exchange(FScreenFitQueued, true))
        QMetaObject::invokeMethod(this, &TForm1::FitToScreen, Qt::QueuedConnection);
}

// By the real frame once there is one; until then by the one assumed.
void TForm1::FitToScreen()
{
    FScreenFitQueued = false;
    const QRect frame = frameGeometry();
    const QMargins margins
        = frame.size() == size() ? TScreenFit::AssumedFrame : TScreenFit::FrameMargins(frame, geometry());
    const QScreen* on = screen();
    const TScreenFit fit = TScreenFit::Followed(on ? on->availableGeometry() : QRect(), ClientSize, FAskedScale,
                                                margins, FFit, pos());
    if (fit.Scale != FFit.Scale)
        Refit(fit);
    FFit = fit;
    if (fit.FramePosition != pos())
        move(fit.FramePosition);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Some window managers grant another program's resize request despite the
    // fixed size the window asks for; the board is laid out for that size only,
    // so the window asks for it again, once the resize has been handled.
    if (event->size() != minimumSize())
        QMetaObject::invokeMethod(this, [this] { resize(minimumSize()); }, Qt::QueuedConnection);
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !FActivated) {
        FActivated = true;
        FormActivate();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Enter and Return press the focused button as Space does, as on the
    // desktops the program comes from; QPushButton takes them only in a dialog.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        button->click();
        return;
    }
    // Esc closes the open help wherever the focus is, as its own button does.
    if (event->key() == Qt::Key_Escape && FState.HelpVisible()) {
        BitBtn2Click();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && MoveFocusOnBoard(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

// The arrows take the focus from card to card, blanks included, so that a
// screen reader says each as it comes: along the row or the column, over the
// cards the open help lies over, and no further at the board's edge. The focus
// is drawn nowhere, and a key on a card chooses nothing: the screen stays as
// it is. Whether an arrow was the board's: the focus was on one of its cells.
bool TForm1::MoveFocusOnBoard(int key)
{
    int columnStep = 0;
    int rowStep = 0;
    switch (key) {
    case Qt::Key_Left: columnStep = -1; break;
    case Qt::Key_Right: columnStep = 1; break;
    case Qt::Key_Up: rowStep = -1; break;
    case Qt::Key_Down: rowStep = 1; break;
    default: return false;
    }
    const TBoardControls& board = FBoards[static_cast<std::size_t>(FState.ActiveTask() - 1)];
    const auto at = std::find(board.Cells.begin(), board.Cells.end(), focusWidget());
    if (at == board.Cells.end())
        return false;
    const auto index = static_cast<int>(at - board.Cells.begin());
    int column = index % BoardSize + columnStep;
    int row = index / BoardSize + rowStep;
    for (; column >= 0 && column < BoardSize && row >= 0 && row < BoardSize; column += columnStep, row += rowStep) {
        TColourBox* cell = board.Cells[static_cast<std::size_t>(row * BoardSize + column)];
        if (OnScreen(cell)) {
            cell->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // An arrow that has nowhere to go says so, or the pupil could not tell it from a missed key.
    FAnnouncer->Announce(SpokenWords::BoardEdge());
    return true;
}

// A board is one stop in the Tab order, entered at the cell the focus last
// had on it: that cell alone takes the focus by Tab, the others only by the
// arrows or a click.
void TForm1::EnterBoardAt(TBoardControls& board, TColourBox* cell)
{
    if (board.Entry == cell)
        return;
    if (board.Entry)
        board.Entry->setFocusPolicy(Qt::NoFocus);
    cell->setFocusPolicy(Qt::TabFocus);
    board.Entry = cell;
}

void TForm1::FocusChanged(QWidget* now)
{
    for (TBoardControls& board : FBoards) {
        const auto at = std::find(board.Cells.begin(), board.Cells.end(), now);
        if (at != board.Cells.end())
            EnterBoardAt(board, *at);
    }
}

// Where the open help lies over the cell the board would be entered at, Tab
// enters it at its first cell on the screen instead.
void TForm1::KeepEntryOnScreen()
{
    TBoardControls& board = FBoards[static_cast<std::size_t>(FState.ActiveTask() - 1)];
    if (OnScreen(board.Entry))
        return;
    const auto first = std::find_if(board.Cells.begin(), board.Cells.end(), [](const QWidget* cell) { return OnScreen(cell); });
    if (first != board.Cells.end())
        EnterBoardAt(board, *first);
}

void TForm1::FormActivate()
{
    Control<QWidget>("GroupBox1")->setFocus(Qt::ActiveWindowFocusReason);
}

// The focus goes into the open help, so that it is read at once, and back to
// the button that opens it when it closes.
void TForm1::BitBtn1Click()
{
    FState.ShowHelp();
    ShowHelpState();
    Control<QWidget>(CloseHelpButtonName)->setFocus(Qt::OtherFocusReason);
}

void TForm1::BitBtn2Click()
{
    FState.HideHelp();
    ShowHelpState();
    Control<QWidget>(HelpButtonName)->setFocus(Qt::OtherFocusReason);
}

void TForm1::BitBtn3Click() { TaskStart(1); }
void TForm1::BitBtn4Click() { TaskStart(2); }
void TForm1::BitBtn5Click() { TaskStart(3); }

void TForm1::BitBtn6Click()
{
    close();
}

// Every click is answered, the ones that change nothing too (the card already
// chosen, a solved one, a blank): a pupil who cannot see the board could not
// tell a click taken from one lost.
void TForm1::ExpressionCardClick(QWidget* sender)
{
    FollowClickWithFocus(sender);
    const int tag = CardTag(sender);
    if (FState.Matched(tag)) {
        FAnnouncer->AnnounceAfterClick(SpokenWords::AlreadySolved());
        return;
    }
    FState.SelectExpression(tag);
    FAnnouncer->AnnounceAfterClick(SpokenWords::Chosen(CardBox(sender)->accessibleName()));
}

// A wrong answer is said once: where the focus comes to the card, the screen
// reader says it as it now is, «… неверно», and the announcement adds only
// the count. A card renamed under the focus is not said again by Orca 43,
// which drops a rename from Qt 6.4 (its event carries the card, not the new
// name): the announcement says «неверно» itself, as it does where the focus
// is not read at all.
void TForm1::AnswerCardClick(QWidget* sender)
{
    TColourBox* card = CardBox(sender);
    const bool focusedBefore = card->hasFocus();
    const TAnswerOutcome outcome = FState.TryAnswer(card->Tag());
    if (outcome == TAnswerOutcome::OutOfPlay) {
        FollowClickWithFocus(sender);
        FAnnouncer->AnnounceAfterClick(SpokenWords::AlreadySolved());
        return;
    }
    ShowBoard();
    ShowCounters();
    FollowClickWithFocus(sender);
    if (outcome == TAnswerOutcome::Right)
        FAnnouncer->AnnounceAfterClick(SpokenWords::Right(FState.DoneCount()));
    else if (!focusedBefore && TAnnouncer::FocusIsRead)
        FAnnouncer->AnnounceAfterClick(SpokenWords::Count(SpokenWords::TCount::Errors, FState.ErrorCount()));
    else
        FAnnouncer->AnnounceAfterClick(SpokenWords::Wrong(FState.ErrorCount()));
}

// The focus goes to the card clicked, drawn nowhere: a screen reader reads the
// card as it now is, and Orca, which keeps its flat review's copy of the
// window until the focus moves, reviews the window anew from there.
void TForm1::FollowClickWithFocus(QWidget* sender)
{
    CardBox(sender)->setFocus(Qt::MouseFocusReason);
}

void TForm1::BlankClick(QWidget* sender)
{
    sender->setFocus(Qt::MouseFocusReason);
    FAnnouncer->AnnounceAfterClick(SpokenWords::BlankClicked());
}

// A task started puts the focus on its board's first card, as the window
// starts: the pupil who pressed a task button by the keys plays on at once.
// The announcement comes last, as a screen reader cuts off what it is saying
// for a later one.
void TForm1::TaskStart(int task)
{
    TBoardControls& board = FBoards[static_cast<std::size_t>(task - 1)];
    {
        const TScreenChange change(this);
        FState.StartTask(task);
        ShowTaskPanels();
        ShowBoard();
        ShowCounters();
        EnterBoardAt(board, board.Cells[0]);
        KeepEntryOnScreen();
    }
    board.Entry->setFocus(Qt::OtherFocusReason);
    FAnnouncer->Announce(SpokenWords::TaskStarted(task, FState.DoneCount(), FState.ErrorCount()));
}

void TForm1::ShowTaskPanels()
{
    for (int task = 1; task <= TaskCount; ++task) {
        QGroupBox* panel = FBoards[static_cast<std::size_t>(task - 1)].Panel;
        ShowPanel(panel, task == FState.ActiveTask() ? FTaskPanelWidth : 0);
    }
}

void TForm1::ShowCard(const TCardControls& card, const TCardState& state, bool inPlay, bool sizeToText)
{
    card.Box->SetInPlay(inPlay);
    const QString text = QString::fromUtf8(state.Text);
    if (card.Label->text() != text) {
        card.Label->setText(text);
        if (sizeToText)
            SizeToText(card.Label);
    }
    card.Box->SetColour(FScheme.Card(state.Colour));
    const QString name = SpokenWords::Card(state);
    if (card.Box->accessibleName() != name)
        card.Box->setAccessibleName(name);
}

void TForm1::ShowBoard()
{
    const TBoardControls& board = FBoards[static_cast<std::size_t>(FState.ActiveTask() - 1)];
    for (int tag = 1; tag <= PairCount; ++tag) {
        const auto index = static_cast<std::size_t>(tag - 1);
        ShowCard(board.Expression[index], FState.Expression(tag), !FState.Matched(tag), false);
        ShowCard(board.Answer[index], FState.Answer(tag), !FState.Matched(tag), true);
    }
}

void TForm1::ShowCounters()
{
    FDoneCounter->SetCount(FState.DoneCount());
    FErrorCounter->SetCount(FState.ErrorCount());
}

void TForm1::ShowHelpState()
{
    if (FState.HelpVisible()) {
        for (QWidget* control : FHelp->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->size().isNull())
                control->resize(control->sizeHint());
        }
    }
    {
        const TScreenChange change(this); // the help box and the cards it lies over
        ShowPanel(FHelp, FState.HelpVisible() ? FOverlayWidth : 0);
    }
    KeepEntryOnScreen();
    FAnnouncer->Announce(FState.HelpVisible() ? HelpWords() : SpokenWords::HelpClosed());
}

// The help as a screen reader says it on opening: its title, then its text.
QString TForm1::HelpWords() const
{
    QStringList texts;
    for (const QLabel* label : FHelp->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        texts.append(label->text());
    return SpokenWords::HelpOpened(texts);
}
