/*
 * Drives the program's real window and checks what a pupil sees, clicks and hears from a screen
 * reader. Before each test and each data row, init shows a fresh TForm1 and waits until it is
 * active, and cleanup destroys it, so no score, focus or colour carries over. Mouse and key events
 * go to the platform window, which leaves it to Qt to choose the control that gets them. Results
 * are read back from the controls, from the form's State and from the accessibility interfaces.
 * The last two tests build a click filter and a board of their own.
 */
#include "TAccessibleFactory.h"
#include "TClickFilter.h"
#include "TColourBox.h"
#include "TSpokenWords.h"
#include "TWindowParts.h"
#include "Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QtMath>
#include <QWindow>

#include "TReadableText.h"

#include <algorithm>
#include <memory>

using namespace WindowParts;

namespace {

// The help's text as it shows, in the lines its label wraps it into: a figure
// of its own on purpose, as the window must show it.
const QString HelpShown = QStringLiteral(
    "     При выполнении работы следует нажать на \nфигуру с выражением задания и затем на фигуру с \nответом. \r\n"
    "     При верном решении прямоугольники \nпоменяются местами. ");

// A point inside a card box away from its text and frame.
constexpr QPoint BesideText{6, 85};

// What a screen reader asks of a control it hears of: its place among its
// parent's children, its name, state and place on the screen, if it is valid.
void AskAsAScreenReader(QAccessibleInterface* accessible)
{
    // Null is tested before validity: an id that is no longer known gives a null interface, and
    // one being taken down may still exist without being valid.
    if (!accessible || !accessible->isValid())
        return;
    // The answers are dropped on purpose. What counts is that asking does no harm, even while the
    // control is coming up or going away.
    if (QAccessibleInterface* parent = accessible->parent())
        parent->indexOfChild(accessible);
    accessible->text(QAccessible::Name);
    accessible->state();
    accessible->rect();
}

} // namespace

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theWindowIsFixedInSizeOnTopWithOnlyACloseButton();
    void aWindowResizedFromOutsideGoesBackToItsSize();
    void screenReadersNameTheWindowByItsTitleWithoutItsSigns();
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void everyBoardHasItsOwnUniquelyNamedCards();
    void fontsResolveToMetricCompatibleFaces();
    void theFirstScreenShowsTaskOneFresh();
    void cardsPaintTheirColoursExactly();
    void theHelpTextShowsTwoLinesWithNoStrayGlyph();
    void theOwlIsLoaded();
    void aRightMatchSwapsTheColoursAndEmptiesBothCards_data();
    void aRightMatchSwapsTheColoursAndEmptiesBothCards();
    void aWrongAnswerTurnsRedAndCountsAnError_data();
    void aWrongAnswerTurnsRedAndCountsAnError();
    void aDoubleClickOnACardActsOnce();
    void aPressReleasedElsewhereIsNoClick();
    void aMatchedPairIsOutOfPlayOnScreen();
    void theHelpOverlayCoversSomeCardsAndSurvivesTaskButtons();
    void taskButtonsRestartAndSwitchOnlyTheBoardTheyShow();
    void countersShowPlainDecimalNumbers();
    void focusStartsOnTheFirstCardAndCardsIgnoreKeys();
    void theArrowsReachEveryCellOfTheBoardAndStopAtItsEdges_data();
    void theArrowsReachEveryCellOfTheBoardAndStopAtItsEdges();
    void theArrowsPassOverTheCardsUnderTheOpenHelp_data();
    void theArrowsPassOverTheCardsUnderTheOpenHelp();
    void theBoardIsOneTabStopEnteredWhereThePupilLeftIt_data();
    void theBoardIsOneTabStopEnteredWhereThePupilLeftIt();
    void theHelpTakesTheFocusAndEscClosesItFromAnywhere_data();
    void theHelpTakesTheFocusAndEscClosesItFromAnywhere();
    void enterReturnAndSpacePressTheFocusedButton_data();
    void enterReturnAndSpacePressTheFocusedButton();
    void aCardOnABoardHiddenMidClickDoesNotReact();
    void theExitButtonClosesTheWindow();
    void screenReadersFindWhatTheScreenShows_data();
    void screenReadersFindWhatTheScreenShows();
    void accessiblePressActsAsAClickWhereTheCardShows();
    void aPointerClickAndAPressOnTheSameCardAreOneClick_data();
    void aPointerClickAndAPressOnTheSameCardAreOneClick();
    void aPressLongAfterAPointerClickIsAClickOfItsOwn();
    void aBoardAndItsCaptionGoInEitherOrderUnderAScreenReader_data();
    void aBoardAndItsCaptionGoInEitherOrderUnderAScreenReader();

private:
    // Looks a control up by object name at any depth below the form and stops the whole run if
    // there is none, so callers can use the pointer without testing it. The type counts too: a
    // control of that name but another class is not found. The form itself is not among its own
    // children.
    template <typename TControl = QWidget>
    TControl* Find(const QString& name) const
    {
        auto* control = FForm->findChild<TControl*>(name);
        if (!control)
            qFatal("no control named %s", qPrintable(name));
        return control;
    }
    QString Text(const QString& label) const { return Find<QLabel>(label)->text(); }
    QColor Colour(const QString& box) const { return Find<TColourBox>(box)->Colour(); }
    // Turns a point inside a control into one in the window by adding up the offsets of its
    // parents. This works for a hidden control as well, so a test can aim at the place where
    // something would be.
    QPoint InWindow(const QString& control, QPoint local) const { return Find(control)->mapTo(FForm.get(), local); }
    void Click(const QString& control, QPoint local = BesideText) const
    {
        // The click goes to the window and not to the control, so whatever lies on top at that
        // point receives it. The tests of the help box and of the card texts depend on this; a
        // click sent straight to the card would pass through both.
        QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, InWindow(control, local));
    }
    // Aims at the middle of the label. Labels lie inside their cards, so this hits the text where
    // the default point of Click hits the card beside it.
    void ClickText(const QString& label) const { Click(label, Find(label)->rect().center()); }
    // The shown board's cells, row by row, by where they lie (the window may be laid out smaller).
    QList<QWidget*> Cells() const
    {
        // The board is chosen by the state's active task each time, so the cells follow a change
        // of task without the test saying so.
        const QWidget* board = Find(QStringLiteral("GB%1").arg(FForm->State().ActiveTask()));
        QList<QWidget*> cells;
        // Direct children only: the cells are the board's own boxes, and nothing nested deeper may
        // enter the grid.
        for (QWidget* box : board->findChildren<TColourBox*>(Qt::FindDirectChildrenOnly))
            cells.append(box);
        // Comparing the pair (y, x) puts upper rows first and, within a row, the left cell first.
        // It needs the cells of a row to share exactly the same y.
        std::sort(cells.begin(), cells.end(), [](const QWidget* a, const QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        Q_ASSERT(cells.size() == BoardSize * BoardSize);
        return cells;
    }
    // The cell is given as (column, row). With five cells to a row, (3, 1) is index 1 * 5 + 3 = 8
    // in the sorted list.
    QWidget* Cell(QPoint cell) const { return Cells().at(cell.y() * BoardSize + cell.x()); }
    // The cell of the shown board that has the focus, as (column, row); (-1, -1) for none.
    QPoint FocusedCell() const
    {
        // The reverse of Cell: index 8 gives column 8 % 5 = 3 and row 8 / 5 = 1. A focus on a
        // button, or none at all, gives index -1, which must be caught before the division.
        const auto index = static_cast<int>(Cells().indexOf(QApplication::focusWidget()));
        return index < 0 ? QPoint(-1, -1) : QPoint(index % BoardSize, index / BoardSize);
    }
    // Keys are sent to the window, which hands each one to the control that has the focus at that
    // moment. An arrow that moves the focus therefore decides where the next key goes.
    void Keys(std::initializer_list<Qt::Key> keys) const
    {
        for (const Qt::Key key : keys)
            QTest::keyClick(FForm->windowHandle(), key);
    }
    QColor ExpressionColour() const { return FForm->ColourOf(TCardColour::ExpressionColour); }
    QColor AnswerColour() const { return FForm->ColourOf(TCardColour::AnswerColour); }
    QColor ErrorColour() const { return FForm->ColourOf(TCardColour::ErrorColour); }

    // Made in init and dropped in cleanup, so it is null between tests. Helpers that use it may be
    // called from a test but not from a data function.
    std::unique_ptr<TForm1> FForm;
};

void FormTest::initTestCase()
{
    // Checked once before all tests: without the plugin the picture would stay empty, and a
    // failure in the picture's test would not say why.
    QVERIFY2(QImageReader::supportedImageFormats().contains("gif"),
             "Qt's GIF image plugin is missing: the owl cannot be shown");
}

void FormTest::init()
{
    FForm = std::make_unique<TForm1>();
    FForm->show();
    // Focus and key events need an active window. Without the wait, QApplication::focusWidget
    // could still be null when a test asks for it.
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
}

void FormTest::cleanup()
{
    // Destroyed after each data row too, while the application still exists, as widgets require.
    FForm.reset();
}

void FormTest::theWindowIsFixedInSizeOnTopWithOnlyACloseButton()
{
    QCOMPARE(FForm->objectName(), QStringLiteral("Form1"));
    // The title, size and place the window was designed with, checked against
    // these figures on purpose rather than against the program's own constants.
    QCOMPARE(FForm->windowTitle(), QStringLiteral("ТАРВИК (Умножение десятичных дробей)"));
    const QSize designed(1037, 573);
    QCOMPARE(FForm->size(), designed);
    // Equal minimum and maximum sizes are what fix the window's size, so both are checked beside
    // the size itself.
    QCOMPARE(FForm->minimumSize(), designed);
    QCOMPARE(FForm->maximumSize(), designed);
    QCOMPARE(FForm->pos(), QPoint(130, 60));
    const Qt::WindowFlags flags = FForm->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    // With this flag the title bar carries just the buttons named by the other flags, so the two
    // checks below show that minimize and maximize were not asked for.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(FForm->palette().color(QPalette::Window), QColor(Qt::white));
}

// A speech server reads a parenthesis aloud: the name says the title's words
// in its order, with none.
void FormTest::screenReadersNameTheWindowByItsTitleWithoutItsSigns()
{
    const QString name = QAccessible::queryAccessibleInterface(FForm.get())->text(QAccessible::Name);
    const auto words = [](const QString& text) {
        return text.toLower().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
    };
    QCOMPARE(words(name), words(FForm->windowTitle()));
    QVERIFY2(!name.contains(QRegularExpression(QStringLiteral("[()*:]"))), qPrintable(name));
    QCOMPARE(name, SpokenWords::Window());
}

// As a window manager does that grants another program's resize request
// despite the window's fixed size: the platform window itself is resized.
void FormTest::aWindowResizedFromOutsideGoesBackToItsSize()
{
    FForm->windowHandle()->resize(700, 400);
    // The correction arrives through window events, so the comparison is repeated with the event
    // loop running until it holds or times out. The widget's size is read after that, when both
    // should agree again.
    QTRY_COMPARE(FForm->windowHandle()->size(), ClientSize);
    QCOMPARE(FForm->size(), ClientSize);
}

// The places the window was designed with, as figures of their own on purpose:
// the program's table is what they check.
void FormTest::controlsSitWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // One name serves as both the row's label and the control to find. The geometry is relative to
    // the parent, and the text is used for labels and buttons only, so group boxes leave it out.
    const auto row = [](const char* name, const char* parent, QRect geometry, const QString& text = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry << text;
    };
    row("GB1", "Form1", {8, 28, 832, 540});
    // A hidden board has width 0 but keeps its place and height. The help box, GroupBox29 below,
    // is hidden in the same way.
    row("GB2", "Form1", {8, 28, 0, 540});
    row("GB3", "Form1", {8, 28, 0, 540});
    row("GroupBox27", "Form1", {846, 38, 185, 530});
    row("GroupBox28", "GroupBox27", {8, 14, 169, 100});
    row("BitBtn1", "GroupBox28", {8, 32, 30, 30}, QStringLiteral("?"));
    row("Image11", "GroupBox28", {94, 14, 67, 78});
    row("GroupBox30", "GroupBox27", {8, 116, 169, 100});
    row("Panel1", "GroupBox30", {55, 40, 60, 41}, QStringLiteral("0"));
    row("GroupBox31", "GroupBox27", {8, 218, 169, 100});
    row("Panel2", "GroupBox31", {55, 40, 60, 41}, QStringLiteral("0"));
    row("BitBtn3", "GroupBox27", {8, 320, 169, 30}, QStringLiteral("задание 1"));
    row("BitBtn4", "GroupBox27", {8, 352, 169, 30}, QStringLiteral("задание 2"));
    row("BitBtn5", "GroupBox27", {8, 384, 169, 30}, QStringLiteral("задание 3"));
    row("BitBtn6", "GroupBox27", {8, 488, 169, 30}, QStringLiteral("выход"));
    row("GroupBox29", "Form1", {16, 154, 0, 304});
    row("Label15", "GroupBox29", {16, 56, 468, 110}, HelpShown);
    row("BitBtn2", "GroupBox29", {368, 248, 102, 30}, QStringLiteral("закрыть"));
    // The cells stand in a grid with steps of 164 across and 102 down, starting at (8, 24): a card
    // of 160 by 100 and a gap of 4 or 2. GroupBox60 at (8, 228) is thus in column 0 and row (228 -
    // 24) / 102 = 2.
    row("GroupBox1", "GB1", {8, 24, 160, 100});
    row("Label1", "GroupBox1", {0, 39, 161, 22}, QStringLiteral("1,2 * 0,1"));
    row("GroupBox7", "GB1", {172, 126, 160, 100});
    row("Label6", "GroupBox7", {0, 39, 161, 22}, QStringLiteral("0,4 * 0,1"));
    row("GroupBox19", "GB1", {500, 330, 160, 100});
    row("GroupBox8", "GB1", {500, 24, 160, 100});
    row("GroupBox26", "GB1", {172, 432, 160, 100});
    row("GroupBox35", "GB2", {172, 24, 160, 100});
    row("Label21", "GroupBox35", {0, 39, 161, 22}, QStringLiteral("4,8 *0,01"));
    row("GroupBox53", "GB2", {336, 432, 160, 100});
    row("GroupBox55", "GB2", {664, 126, 160, 100});
    row("GroupBox60", "GB3", {8, 228, 160, 100});
    row("Label34", "GroupBox60", {0, 39, 161, 22}, QStringLiteral("0,3 * 2,3"));
    row("GroupBox80", "GB3", {664, 432, 160, 100});
    row("GroupBox82", "GB3", {172, 432, 160, 100});
}

void FormTest::controlsSitWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    QWidget* control = Find(name);
    // The parent is checked before the geometry, since the same rectangle under another parent
    // would lie somewhere else in the window.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
}

void FormTest::everyBoardHasItsOwnUniquelyNamedCards()
{
    QSet<QString> names;
    const QList<QWidget*> controls = FForm->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // Qt names helper widgets of its own with this prefix, and others have no name. Neither
        // kind is looked up by name, so neither has to be unique.
        if (control->objectName().startsWith(QLatin1String("qt_")) || control->objectName().isEmpty())
            continue;
        QVERIFY2(!names.contains(control->objectName()), qPrintable(control->objectName()));
        names.insert(control->objectName());
    }
    for (int task = 1; task <= TaskCount; ++task) {
        QCOMPARE(Find<TColourBox>(TaskPanel(task))->Kind(), TBoxKind::Board);
        // Taking direct children leaves the labels and anything deeper out of the count of 25
        // cells.
        const QList<TColourBox*> boxes = Find(TaskPanel(task))->findChildren<TColourBox*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(boxes.size(), 25);
        int blanks = 0;
        QSet<int> tags;
        for (TColourBox* box : boxes) {
            QVERIFY(box->objectName().startsWith(QLatin1String("GroupBox")));
            const auto labels = box->findChildren<QLabel*>();
            // Tag 0 marks a cell without a card. Cards carry tags from 1 up, and the two cards of
            // a pair share one.
            if (box->Tag() == 0) {
                ++blanks;
                QCOMPARE(box->Kind(), TBoxKind::Blank);
                QVERIFY(labels.isEmpty());
                QCOMPARE(box->Colour(), FForm->Scheme().Window().Background);
                QCOMPARE(box->cursor().shape(), Qt::ArrowCursor);
            } else {
                // Packs the tag and the side into one number: tag 3 gives 31 for the expression
                // and 32 for the answer. The 25 cells less 13 blanks leave 12 cards, so 12
                // different numbers mean that no card repeats another.
                tags.insert(box->Tag() * 10 + (box->Colour() == ExpressionColour() ? 1 : 2));
                QCOMPARE(box->Kind(), TBoxKind::Card);
                QCOMPARE(labels.size(), 1);
                QCOMPARE(box->cursor().shape(), Qt::PointingHandCursor);
                // A label with a cursor of its own would hide the card's pointing hand while the
                // mouse is over the text. Without one it takes over its parent's.
                QVERIFY(!labels.front()->testAttribute(Qt::WA_SetCursor));
            }
        }
        QCOMPARE(blanks, 13);
        QCOMPARE(tags.size(), 12); // each tag once as an expression and once as an answer
    }
}

void FormTest::fontsResolveToMetricCompatibleFaces()
{
    // Windows has the faces themselves; Linux has their metric-compatible stand-ins.
#ifdef Q_OS_WIN
    const QString sans = QStringLiteral("Arial"), serif = QStringLiteral("Times New Roman");
#else
    const QString sans = QStringLiteral("Liberation Sans"), serif = QStringLiteral("Liberation Serif");
#endif
    // QFontInfo reports the face that was really found, while font() repeats the one asked for.
    // Just the first can show that a substitute was used.
    QCOMPARE(QFontInfo(Find(ExpressionText(1, 1))->font()).family(), sans);
    // Sizes are compared in pixels, as the texts must fit boxes laid out in pixels; a size in
    // points would vary with the screen's resolution.
    QCOMPARE(Find(ExpressionText(1, 1))->font().pixelSize(), 19);
    QCOMPARE(QFontInfo(Find(TaskPanel(1))->font()).family(), serif);
    QVERIFY(Find(TaskPanel(1))->font().italic());
    QVERIFY(Find(HelpTitle)->font().italic());
    QCOMPARE(Find<QLabel>(HelpTitle)->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));
    QCOMPARE(Find(TaskButton(1))->font().pixelSize(), 19);
    QCOMPARE(FForm->font().pixelSize(), 11);
}

void FormTest::theFirstScreenShowsTaskOneFresh()
{
    QCOMPARE(Find<QGroupBox>(TaskPanel(1))->title(), Heading(1));
    QCOMPARE(Find(TaskPanel(1))->width(), TaskPanelWidth);
    // Width 0 is what hides a board here, so the three widths together say which one is shown.
    QCOMPARE(Find(TaskPanel(2))->width(), 0);
    QCOMPARE(Find(TaskPanel(3))->width(), 0);
    QCOMPARE(Find(Help)->width(), 0);
    QCOMPARE(Text(DoneCounter), QStringLiteral("0"));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    // Where each answer's text starts in its card, as figures of their own on purpose.
    const int answerLefts[] = {55, 65, 50, 60, 45, 55};
    for (int tag = 1; tag <= PairCount; ++tag) {
        QCOMPARE(Text(ExpressionText(1, tag)), ExpressionShown(1, tag));
        QCOMPARE(Colour(Expression(1, tag)), ExpressionColour());
        QLabel* answer = Find<QLabel>(AnswerText(1, tag));
        QCOMPARE(answer->text(), AnswerShown(1, tag));
        // The array counts from 0 and the tags from 1: tag 3 reads answerLefts[2], which is 50.
        QCOMPARE(answer->pos(), QPoint(answerLefts[tag - 1], 39));
        // The label is exactly as wide as its text. Its left edge therefore places the text, with
        // no alignment inside the label to shift it.
        QCOMPARE(answer->width(), answer->fontMetrics().horizontalAdvance(answer->text()));
        QCOMPARE(Colour(Answer(1, tag)), AnswerColour());
    }
    QCOMPARE(FForm->State().ActiveTask(), 1);
    QCOMPARE(FForm->State().SelectedTag(), 0);
}

void FormTest::cardsPaintTheirColoursExactly()
{
    // Selecting expression 1 and clicking answer 2 makes one card red, so expression, answer,
    // error and blank colours are all in a single picture.
    Click(Expression(1, 1));
    Click(Answer(1, 2)); // wrong: red
    const QImage screen = FForm->grab().toImage();
    // The picture is of the whole window, so a point in window coordinates is also a pixel in it.
    // Sampling beside the text avoids letters and frame lines, whose smoothed edges mix colours.
    const auto pixel = [&](const QString& box) { return screen.pixelColor(InWindow(box, BesideText)); };
    QCOMPARE(pixel(Expression(1, 2)), ExpressionColour());
    QCOMPARE(pixel(Answer(1, 1)), AnswerColour());
    QCOMPARE(pixel(Answer(1, 2)), ErrorColour());
    QCOMPARE(pixel(Blank(1, 0)), FForm->Scheme().Window().Background);
    QCOMPARE(screen.pixelColor(InWindow(Answer(1, 1), {3, 3})), AnswerColour()); // above the frame too
}

void FormTest::theHelpTextShowsTwoLinesWithNoStrayGlyph()
{
    Click(HelpButton, {15, 15});
    auto* help = Find<QLabel>(HelpText);
    // The same text with plain line ends, drawn by an ordinary label of the same place, font and
    // alignment. If the carriage return left a mark, the two pictures would differ. This label is
    // on the stack and goes before its parent does, so the parent does not delete it.
    QLabel plain(QString(help->text()).replace(QLatin1String("\r\n"), QLatin1String("\n")), help->parentWidget());
    plain.setGeometry(help->geometry());
    plain.setFont(help->font());
    plain.setWordWrap(true);
    plain.setAlignment(help->alignment());
    // Keeps Qt from taking the text for markup, which would swallow the leading blanks and break
    // the lines differently.
    plain.setTextFormat(Qt::PlainText);
    QCOMPARE(help->grab().toImage(), plain.grab().toImage());
    QVERIFY(help->text().startsWith(QStringLiteral("     При")));
}

void FormTest::theOwlIsLoaded()
{
    auto* owl = Find<QLabel>(OwlPicture);
    const QPixmap picture = owl->pixmap();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(67, 78));
    QCOMPARE(owl->size(), QSize(67, 78));
    // A transparent corner shows that the picture kept its transparency when loaded and will not
    // stand on the window as a solid rectangle.
    QCOMPARE(picture.toImage().pixelColor(0, 0).alpha(), 0);
}

void FormTest::aRightMatchSwapsTheColoursAndEmptiesBothCards_data()
{
    QTest::addColumn<bool>("onText");
    QTest::newRow("clicked beside the texts") << false;
    QTest::newRow("clicked on the texts") << true;
}

void FormTest::aRightMatchSwapsTheColoursAndEmptiesBothCards()
{
    QFETCH(bool, onText);
    // The text is a label lying over the card and receives the click itself, so both ways in must
    // have the same effect.
    onText ? ClickText(ExpressionText(1, 1)) : Click(Expression(1, 1));
    QCOMPARE(FForm->State().SelectedTag(), 1);
    // Choosing an expression changes the state but not the colour: the pupil's choice is not shown
    // on the card.
    QCOMPARE(Colour(Expression(1, 1)), ExpressionColour());
    onText ? ClickText(AnswerText(1, 1)) : Click(Answer(1, 1));

    QCOMPARE(Text(ExpressionText(1, 1)), QString());
    QCOMPARE(Text(AnswerText(1, 1)), QString());
    // Each card has taken the colour the other had. Code that tells expressions from answers by
    // colour would get a solved pair the wrong way round.
    QCOMPARE(Colour(Expression(1, 1)), AnswerColour());
    QCOMPARE(Colour(Answer(1, 1)), ExpressionColour());
    QCOMPARE(Text(DoneCounter), QStringLiteral("1"));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    // An emptied answer label shrinks to one blank and keeps its left edge.
    QLabel* answer = Find<QLabel>(AnswerText(1, 1));
    // The width is that of one blank, rounded up to a whole pixel: 5.3 would give 6. The left edge
    // stays at the place the answer had, although the text is gone.
    QCOMPARE(answer->geometry(), QRect(AnswerTextLeft(1, 1), CardTextTop, qCeil(QFontMetricsF(answer->font()).horizontalAdvance(QLatin1Char(' '))), 22));
    // Another answer is looked at as well, to show that the match changed its own pair alone.
    QCOMPARE(Colour(Answer(1, 2)), AnswerColour());
}

void FormTest::aWrongAnswerTurnsRedAndCountsAnError_data()
{
    QTest::addColumn<QString>("selectFirst");
    QTest::addColumn<bool>("onText");
    // An empty name means that no card is chosen first. In the second row expression 2 is chosen
    // before answer 1 is clicked, so the tags 2 and 1 do not match. Both ways count as one error.
    QTest::newRow("nothing selected, beside the text") << QString() << false;
    QTest::newRow("another card selected, on the text") << Expression(1, 2) << true;
}

void FormTest::aWrongAnswerTurnsRedAndCountsAnError()
{
    QFETCH(QString, selectFirst);
    QFETCH(bool, onText);
    if (!selectFirst.isEmpty())
        Click(selectFirst);
    onText ? ClickText(AnswerText(1, 1)) : Click(Answer(1, 1));
    QCOMPARE(Colour(Answer(1, 1)), ErrorColour());
    // A wrong card keeps its text, unlike a solved one, so the pupil can still read it and use it
    // later.
    QCOMPARE(Text(AnswerText(1, 1)), AnswerShown(1, 1));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("1"));
    QCOMPARE(Text(DoneCounter), QStringLiteral("0"));
}

void FormTest::aDoubleClickOnACardActsOnce()
{
    // A double click reaches the window as two presses and two releases. Handled as two clicks, it
    // would count two errors on this card.
    QTest::mouseDClick(FForm->windowHandle(), Qt::LeftButton, {}, InWindow(Answer(1, 1), BesideText));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("1"));
    // The same on a card's text, using another answer. The total of 2 is one error from each
    // double click.
    QTest::mouseDClick(FForm->windowHandle(), Qt::LeftButton, {}, InWindow(AnswerText(1, 2), {5, 5}));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("2"));
}

void FormTest::aPressReleasedElsewhereIsNoClick()
{
    QWindow* window = FForm->windowHandle();
    // On the text, released on the same card beside it.
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(AnswerText(1, 1), {5, 5}));
    // The text and its card are separate widgets, so a press on one and a release on the other
    // make no click, though both belong to answer 1.
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(Answer(1, 1), BesideText));
    // On one card, released on another.
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(Answer(1, 2), BesideText));
    // Qt sends the release to the widget that was pressed, wherever the pointer is by then.
    // Neither the card pressed nor the one under the release may react.
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(Answer(1, 3), BesideText));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    QCOMPARE(Colour(Answer(1, 1)), AnswerColour());
    QCOMPARE(Colour(Answer(1, 2)), AnswerColour());
    QCOMPARE(Colour(Answer(1, 3)), AnswerColour());
    // A right-button click is no click either.
    QTest::mouseClick(window, Qt::RightButton, {}, InWindow(Answer(1, 1), BesideText));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
}

void FormTest::aMatchedPairIsOutOfPlayOnScreen()
{
    Click(Expression(1, 1));
    Click(Answer(1, 1));
    // Clicks the solved answer twice more, once beside its text and once on it. Neither another
    // match nor an error may be counted.
    Click(Answer(1, 1));
    ClickText(AnswerText(1, 1));
    QCOMPARE(Text(DoneCounter), QStringLiteral("1"));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    QCOMPARE(Colour(Answer(1, 1)), ExpressionColour());
    // A matched expression card does not take the selection away.
    Click(Expression(1, 2));
    // Expression 2 is chosen, then the solved expression 1 is clicked. Had that changed the choice
    // to 1, answer 2 would be counted as an error; the second match shows that the choice stayed
    // at 2.
    Click(Expression(1, 1));
    Click(Answer(1, 2));
    QCOMPARE(Text(DoneCounter), QStringLiteral("2"));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
}

void FormTest::theHelpOverlayCoversSomeCardsAndSurvivesTaskButtons()
{
    Click(HelpButton, {15, 15});
    QCOMPARE(Find(Help)->width(), OverlayWidth);
    QVERIFY(FForm->State().HelpVisible());
    QCOMPARE(Text(HelpText), HelpShown);
    QCOMPARE(Find(HelpTitle)->geometry(), QRect(QPoint(8, 8), Find(HelpTitle)->sizeHint()));

    // Expression 4 lies under the overlay: clicking there does not select it.
    Click(Expression(1, 4));
    // Tag 0 means that nothing is chosen: the help box took the click before the card could.
    QCOMPARE(FForm->State().SelectedTag(), 0);
    // Cards the overlay leaves free still react; answer 1's left edge lies under it.
    Click(Expression(1, 1));
    // Partly covered cards stand in column 3, which starts at 8 + 500 = 508 in the window. This
    // point is at 528, under the help box; the next one, 100 into the card, is at 608 and past the
    // box's edge.
    Click(Answer(1, 1), {20, 85});
    QCOMPARE(Text(DoneCounter), QStringLiteral("0"));
    Click(Answer(1, 1), {100, 85});
    QCOMPARE(Text(DoneCounter), QStringLiteral("1"));

    Click(TaskButton(2), {20, 15});
    // Changing the task leaves the help open over the new board. It goes away just through its own
    // button.
    QCOMPARE(Find(Help)->width(), OverlayWidth);
    QCOMPARE(Find(TaskPanel(2))->width(), TaskPanelWidth);
    Click(CloseHelpButton, {20, 15});
    QCOMPARE(Find(Help)->width(), 0);
    QVERIFY(!FForm->State().HelpVisible());
    Click(Expression(2, 4)); // task 2's expression 4, no longer covered
    QCOMPARE(FForm->State().SelectedTag(), 4);
}

void FormTest::taskButtonsRestartAndSwitchOnlyTheBoardTheyShow()
{
    // Leaves one match and one error behind, so the checks below have a changed text, a changed
    // colour and two counters to see reset.
    Click(Expression(1, 1));
    Click(Answer(1, 1));
    Click(Answer(1, 2));

    Click(TaskButton(2), {20, 15});
    QCOMPARE(Find(TaskPanel(1))->width(), 0);
    QCOMPARE(Find(TaskPanel(2))->width(), TaskPanelWidth);
    QCOMPARE(Find(TaskPanel(3))->width(), 0);
    QCOMPARE(Text(DoneCounter), QStringLiteral("0"));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    QCOMPARE(Text(ExpressionText(2, 2)), ExpressionShown(2, 2));
    // Expressions and answers of the new board are read from pair 2, which the clicks on board 1
    // could have touched if the boards shared their cards.
    QCOMPARE(Text(AnswerText(2, 2)), AnswerShown(2, 2));
    // The hidden board keeps what it showed until it is started again.
    QCOMPARE(Text(ExpressionText(1, 1)), QString());
    QCOMPARE(Colour(Answer(1, 2)), ErrorColour());

    Click(TaskButton(1), {20, 15});
    QCOMPARE(Find(TaskPanel(1))->width(), TaskPanelWidth);
    QCOMPARE(Find(TaskPanel(2))->width(), 0);
    QCOMPARE(Text(ExpressionText(1, 1)), ExpressionShown(1, 1));
    QCOMPARE(Text(AnswerText(1, 1)), AnswerShown(1, 1));
    QCOMPARE(Colour(Expression(1, 1)), ExpressionColour());
    QCOMPARE(Colour(Answer(1, 1)), AnswerColour());
    QCOMPARE(Colour(Answer(1, 2)), AnswerColour());
    // The old choice, expression 1, must not survive the restart, or the next click on answer 1
    // would match without the pupil choosing anything.
    QCOMPARE(FForm->State().SelectedTag(), 0);

    // The task on the board restarts too.
    Click(Answer(1, 2));
    Click(TaskButton(1), {20, 15});
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    QCOMPARE(Colour(Answer(1, 2)), AnswerColour());
}

void FormTest::countersShowPlainDecimalNumbers()
{
    // Nothing is chosen, so each click on answer 3 is one more error, even when the card is red
    // already. Twelve of them take the counter past one digit.
    for (int click = 0; click < 12; ++click)
        Click(Answer(1, 3));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("12"));
    QCOMPARE(Find<QLabel>(ErrorCounter)->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(Find<QLabel>(ErrorCounter)->alignment(), Qt::AlignCenter);
}

void FormTest::focusStartsOnTheFirstCardAndCardsIgnoreKeys()
{
    QCOMPARE(QApplication::focusWidget(), Find(Expression(1, 1)));
    // The focus is on a card, so these keys go to it. A card is chosen by a click; the keys that
    // press a button must leave the choice and the error counter alone.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(FForm->windowHandle(), key);
    QCOMPARE(FForm->State().SelectedTag(), 0);
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));

    // Coming back to the window later leaves the focus where the pupil put it.
    Find(TaskButton(2))->setFocus();
    // A second window takes the activity away. Both waits are needed, since the focus moves when
    // the window system reports the change and not when it is asked for.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    FForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QCOMPARE(QApplication::focusWidget(), Find(TaskButton(2)));
}

void FormTest::theArrowsReachEveryCellOfTheBoardAndStopAtItsEdges_data()
{
    QTest::addColumn<QString>("taskButton");
    QTest::newRow("task 1") << TaskButton(1);
    QTest::newRow("task 2") << TaskButton(2);
    QTest::newRow("task 3") << TaskButton(3);
}

// Row by row, each cell from the one before: along a row to its end, where
// Right goes no further, then back and Down to the next. Nothing a key does
// on a card chooses or answers anything.
void FormTest::theArrowsReachEveryCellOfTheBoardAndStopAtItsEdges()
{
    QFETCH(QString, taskButton);
    Click(taskButton, QPoint(15, 15));
    // A copy, taken before any key is pressed, so that the answers can be compared at the end.
    const TDrillState before = FForm->State();
    Cell({0, 0})->setFocus();
    QCOMPARE(FocusedCell(), QPoint(0, 0));
    // At the top left corner both keys lead off the board, and the focus must neither leave it nor
    // come in again at the other side.
    Keys({Qt::Key_Up, Qt::Key_Left});
    QCOMPARE(FocusedCell(), QPoint(0, 0));
    for (int row = 0; row < BoardSize; ++row) {
        for (int column = 0; column < BoardSize; ++column) {
            QCOMPARE(FocusedCell(), QPoint(column, row));
            // Pressed on each cell, blanks included. The checks after the loop show that none of
            // them chose a card or counted anything.
            Keys({Qt::Key_Space, Qt::Key_Return});
            if (column + 1 < BoardSize)
                Keys({Qt::Key_Right});
        }
        // One more step at the end of the row must stay there rather than go on to the next row.
        Keys({Qt::Key_Right});
        QCOMPARE(FocusedCell(), QPoint(BoardSize - 1, row));
        // Four steps go from column 4 back to column 0 and the fifth meets the left edge. Down
        // then starts the next row; in the last row it has nowhere to go, so the walk ends at (0,
        // 4).
        Keys({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Down});
    }
    QCOMPARE(FocusedCell(), QPoint(0, BoardSize - 1));
    QCOMPARE(FForm->State().SelectedTag(), 0);
    QCOMPARE(FForm->State().DoneCount(), 0);
    QCOMPARE(FForm->State().ErrorCount(), 0);
    for (int tag = 1; tag <= PairCount; ++tag)
        QCOMPARE(FForm->State().Answer(tag), before.Answer(tag));
}

void FormTest::theArrowsPassOverTheCardsUnderTheOpenHelp_data()
{
    // From a cell, keys, and the cell reached. The help lies over columns 0
    // to 2 of rows 1 to 3.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QPoint>("reached");
    // The help box reaches from 154 to 458 in the window. Row 1 starts at 28 + 126 = 154 and row 3
    // ends at 28 + 330 + 100 = 458, so three rows are passed over. Row 4 starts at 460 and is
    // free.
    QTest::newRow("down the first column") << QPoint(0, 0) << QList<int>{Qt::Key_Down} << QPoint(0, 4);
    QTest::newRow("and up again") << QPoint(0, 4) << QList<int>{Qt::Key_Up} << QPoint(0, 0);
    // Columns 0 to 2 of this row are covered right up to the edge of the board. With no free cell
    // further left, the second key leaves the focus where it is.
    QTest::newRow("along a row into it, no further") << QPoint(4, 2) << QList<int>{Qt::Key_Left, Qt::Key_Left}
                                                     << QPoint(3, 2);
    // A card that is covered in part still shows, so the arrows stop at it.
    QTest::newRow("beside it, down the column it half covers") << QPoint(3, 0) << QList<int>{Qt::Key_Down}
                                                               << QPoint(3, 1);
}

void FormTest::theArrowsPassOverTheCardsUnderTheOpenHelp()
{
    QFETCH(QPoint, from);
    QFETCH(QList<int>, keys);
    QFETCH(QPoint, reached);
    Click(HelpButton, QPoint(15, 15));
    QVERIFY(FForm->State().HelpVisible());
    // The focus is set after opening the help, because opening it moves the focus to the help's
    // own button.
    Cell(from)->setFocus();
    QCOMPARE(FocusedCell(), from);
    for (const int key : keys)
        Keys({Qt::Key(key)});
    QCOMPARE(FocusedCell(), reached);
    QVERIFY(FForm->State().HelpVisible());
}

void FormTest::theBoardIsOneTabStopEnteredWhereThePupilLeftIt_data()
{
    QTest::addColumn<QStringList>("keys"); // pressed from the first screen
    // Where the focus is after them, then after each Tab: a button by its name,
    // the shown board's cell as "column,row".
    QTest::addColumn<QStringList>("stops");
    const QStringList buttons{HelpButton, TaskButton(1), TaskButton(2), TaskButton(3), ExitButton};
    // After the last button the next Tab comes round to the board again, so the list ends with the
    // cell it began with.
    QTest::newRow("help closed") << QStringList{} << QStringList{"0,0"} + buttons + QStringList{"0,0"};
    // Right and Down lead to (1,1), Tab leaves the board and Backtab returns to it. A whole round
    // of Tabs must come back to the same cell too.
    QTest::newRow("entered where the pupil left it") << QStringList{"Right", "Down", "Tab", "Backtab"}
                                                     << QStringList{"1,1"} + buttons + QStringList{"1,1"};
    // Opening the help takes the focus to its button; closing it takes it back to the one that opened it.
    QTest::newRow("help open") << QStringList{"Tab", "Space"}
                               << QStringList{CloseHelpButton, "0,0"} + buttons + QStringList{CloseHelpButton};
    // Down leaves the focus on (0,1), which the opened help then covers. Going back there would
    // put the focus on a card nobody can see, so the board is entered at (0,0) instead.
    QTest::newRow("help opened over the cell left: its first cell on the screen")
        << QStringList{"Down", "Tab", "Space"} << QStringList{CloseHelpButton, "0,0"} + buttons;
    // The list starts with the help button, as closing gave the focus back to it, and Tab goes on
    // from there.
    QTest::newRow("help closed by its button") << QStringList{"Tab", "Space", "Return"}
                                               << buttons + QStringList{"0,0", HelpButton};
    QTest::newRow("help closed by Esc") << QStringList{"Tab", "Space", "Tab", "Escape"}
                                        << buttons + QStringList{"0,0", HelpButton};
    // A task started by the keys puts the focus on its board's first card.
    QTest::newRow("another task shown") << QStringList{"Tab", "Tab", "Tab", "Return"}
                                        << QStringList{"0,0"} + buttons + QStringList{"0,0"};
    // Right goes to (1,0) and two Tabs to the button of task 1. Restarting forgets the cell that
    // was left, so the focus is on (0,0) and not on (1,0).
    QTest::newRow("the task started again, the focus left elsewhere") << QStringList{"Right", "Tab", "Tab", "Space"}
                                                                      << QStringList{"0,0", HelpButton};
}

// The board is in the Tab order as one stop, before the buttons as laid out;
// the keys never choose anything on it.
void FormTest::theBoardIsOneTabStopEnteredWhereThePupilLeftIt()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, stops);
    // A name missing from this table would give key 0 without any complaint, so a new name in the
    // rows has to be added here too.
    const QHash<QString, Qt::Key> named{{"Tab", Qt::Key_Tab},       {"Backtab", Qt::Key_Backtab},
                                        {"Space", Qt::Key_Space},   {"Return", Qt::Key_Return},
                                        {"Escape", Qt::Key_Escape}, {"Right", Qt::Key_Right},
                                        {"Down", Qt::Key_Down}};
    for (const QString& key : keys)
        QTest::keyClick(FForm->windowHandle(), named.value(key));
    // The first stop is checked before any Tab, as it is where the keys themselves left the focus.
    // Each later stop takes one Tab.
    for (qsizetype index = 0; index < stops.size(); ++index) {
        if (index > 0)
            QTest::keyClick(FForm->windowHandle(), Qt::Key_Tab);
        // Two parts mean a cell: "1,1" becomes column 1 and row 1. Anything else is taken as a
        // control's name.
        const QStringList cell = stops[index].split(u',');
        QWidget* expected = cell.size() == 2 ? Cell({cell[0].toInt(), cell[1].toInt()}) : Find(stops[index]);
        QCOMPARE(QApplication::focusWidget(), expected);
        QVERIFY(OnScreen(QApplication::focusWidget()));
    }
    QCOMPARE(FForm->State().SelectedTag(), 0);
    QCOMPARE(FForm->State().ErrorCount(), 0);
}

void FormTest::theHelpTakesTheFocusAndEscClosesItFromAnywhere_data()
{
    QTest::addColumn<QString>("opener"); // how the help is opened: a click or a key on "?"
    QTest::addColumn<QString>("focused"); // where the focus is put before Esc; empty: where opening put it
    QTest::newRow("clicked open, Esc on its close button") << QStringLiteral("click") << QString();
    QTest::newRow("opened by Space, Esc on a task button") << QStringLiteral("Space") << TaskButton(2);
    QTest::newRow("opened by Return, Esc on the first card") << QStringLiteral("Return") << Expression(1, 1);
}

void FormTest::theHelpTakesTheFocusAndEscClosesItFromAnywhere()
{
    QFETCH(QString, opener);
    QFETCH(QString, focused);
    QWindow* window = FForm->windowHandle();
    if (opener == QLatin1String("click")) {
        Click(HelpButton, {15, 15});
    } else {
        // The key needs the focus on the button first. A click does not, so the two ways of
        // opening are set up differently.
        Find(HelpButton)->setFocus();
        QTest::keyClick(window, opener == QLatin1String("Space") ? Qt::Key_Space : Qt::Key_Return);
    }
    QVERIFY(FForm->State().HelpVisible());
    // The focus must move into the help at once, or the next key would act on something behind it.
    QCOMPARE(QApplication::focusWidget(), Find(CloseHelpButton));
    if (!focused.isEmpty())
        Find(focused)->setFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!FForm->State().HelpVisible());
    QCOMPARE(Find(Help)->width(), 0);
    // The focus returns to the button that opened the help, even in the rows where it had been
    // moved to another control before Esc.
    QCOMPARE(QApplication::focusWidget(), Find(HelpButton));
    // Esc with the help closed does nothing, and nothing behind the help was pressed.
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), Find(HelpButton));
    QVERIFY(!FForm->State().HelpVisible());
    QCOMPARE(FForm->State().ActiveTask(), 1);
    QCOMPARE(FForm->State().SelectedTag(), 0);
}

void FormTest::enterReturnAndSpacePressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // A real keypad sends this modifier with Enter. A handler that asks for no modifiers at all
    // would pass the other two rows and fail this one.
    QTest::newRow("Enter, on the keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void FormTest::enterReturnAndSpacePressTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // The same key is tried on two buttons. The help opened by the first is still open when the
    // second is pressed, so a task button must also answer beside it.
    Find(HelpButton)->setFocus();
    QTest::keyClick(FForm->windowHandle(), Qt::Key(key), modifiers);
    QCOMPARE(Find(Help)->width(), OverlayWidth);
    Find(TaskButton(2))->setFocus();
    QTest::keyClick(FForm->windowHandle(), Qt::Key(key), modifiers);
    QCOMPARE(FForm->State().ActiveTask(), 2);
}

void FormTest::aCardOnABoardHiddenMidClickDoesNotReact()
{
    QWindow* window = FForm->windowHandle();
    const QPoint answer = InWindow(Answer(1, 1), BesideText);
    // The focus is put on the button first, so that Space can change the board while the mouse
    // button is still held down on a card.
    Find(TaskButton(2))->setFocus();
    QTest::mousePress(window, Qt::LeftButton, {}, answer);
    QTest::keyClick(window, Qt::Key_Space); // task 2 takes the board
    // The card that was pressed is hidden by now, but Qt still sends it the release at the same
    // point. It must not take press and release together for a click.
    QTest::mouseRelease(window, Qt::LeftButton, {}, answer);
    QCOMPARE(Find(TaskPanel(2))->width(), TaskPanelWidth);
    QCOMPARE(Text(ErrorCounter), QStringLiteral("0"));
    QCOMPARE(Colour(Answer(1, 1)), AnswerColour());
}

void FormTest::theExitButtonClosesTheWindow()
{
    // This attribute lets closing the last such window end the program. Closing is all the button
    // is seen to do below, so the program would go on running without it.
    QVERIFY(FForm->testAttribute(Qt::WA_QuitOnClose));
    Click(ExitButton, {20, 15});
    QVERIFY(!FForm->isVisible());
}

void FormTest::screenReadersFindWhatTheScreenShows_data()
{
    // Clicks from the first screen, then what a screen reader finds on each
    // control: "role|name|description|on screen". The words are the program's
    // own (SpokenWords); which of them each control carries is judged here.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected");
    using namespace SpokenWords;
    // The empty part between the two bars is the description, which is expected to be empty for a
    // card; all it has to say is in its name.
    const auto card = [](const QString& name, const char* shown) { return "button|" + name + "||" + shown; };
    const auto exercise = [](const QString& text) { return Exercise(text.toStdString()); };
    // Both cards of a solved pair are expected to have this same name, although after the swap
    // they differ in colour. Their text is empty, so the name must say that the card is solved.
    const QString solved = Card({{}, TCardColour::AnswerColour});
    const auto wrong = [](const QString& text) { return Card({text.toStdString(), TCardColour::ErrorColour}); };
    const auto board = [](int task, const char* shown) { return "grouping|" + Board(task) + "||" + shown; };
    const auto counter = [](TCount kind, int count) { return "text|" + Count(kind, count) + "||on"; };
    // Each entry is "control=role|name|description|on or off". The list takes in controls that are
    // shown and hidden, so that both states are compared from the first screen on.
    const QStringList start{
        "Form1=window|" + Window() + "||on",
        TaskPanel(1) + "=" + board(1, "on"),
        Expression(1, 1) + "=" + card(exercise(ExpressionShown(1, 1)), "on"),
        Answer(1, 1) + "=" + card(exercise(AnswerShown(1, 1)), "on"),
#ifdef Q_OS_WIN
        Blank(1, 0) + "=grouping|" + Blank() + "||on",
#else
        Blank(1, 0) + "=whitespace|" + Blank() + "||on",
#endif
        TaskPanel(2) + "=" + board(2, "off"),
        Expression(2, 3) + "=" + card(exercise(ExpressionShown(2, 3)), "off"),
        Expression(2, 2) + "=" + card(exercise(ExpressionShown(2, 2)), "off"),
        Help + "=pane|||off",
        SidePanel + "=pane|||on",
        QStringLiteral("GroupBox28") + "=pane|||on", // the help button's and the owl's frame
        CloseHelpButton + "=button|закрыть||off",
        HelpText + "=text|" + HelpShown + "||off",
        HelpButton + "=button|справка||on",
        OwlPicture + "=picture|" + Owl() + "||on",
        DoneCounter + "=" + counter(TCount::Done, 0),
        ErrorCounter + "=" + counter(TCount::Errors, 0),
        TaskButton(1) + "=button|задание 1||on",
        ExitButton + "=button|выход||on",
    };
    QTest::newRow("start") << QStringList{} << start;
    // Later rows list just the controls that matter for their clicks; what they leave out is not
    // compared. Expression 2 is here to show that a match leaves other cards' names alone.
    QTest::newRow("after a match") << QStringList{Expression(1, 1), Answer(1, 1)}
                                   << QStringList{Expression(1, 1) + "=" + card(solved, "on"),
                                                  Answer(1, 1) + "=" + card(solved, "on"),
                                                  Expression(1, 2) + "=" + card(exercise(ExpressionShown(1, 2)), "on"),
                                                  DoneCounter + "=" + counter(TCount::Done, 1)};
    QTest::newRow("after an error") << QStringList{Expression(1, 1), Answer(1, 2)}
                                    << QStringList{Answer(1, 2) + "=" + card(wrong(AnswerShown(1, 2)), "on"),
                                                   Expression(1, 1) + "=" + card(exercise(ExpressionShown(1, 1)), "on"),
                                                   ErrorCounter + "=" + counter(TCount::Errors, 1)};
    // The error is made on board 1 before changing to task 2. Its card keeps the name of a wrong
    // answer but is off the screen, while the error counter is back to 0.
    QTest::newRow("task 2 shown") << QStringList{Answer(1, 2), TaskButton(2)}
                                  << QStringList{TaskPanel(1) + "=" + board(1, "off"),
                                                 Answer(1, 2) + "=" + card(wrong(AnswerShown(1, 2)), "off"),
                                                 TaskPanel(2) + "=" + board(2, "on"),
                                                 Expression(2, 3) + "=" + card(exercise(ExpressionShown(2, 3)), "on"),
                                                 ErrorCounter + "=" + counter(TCount::Errors, 0),
                                                 Answer(2, 3) + "=" + card(exercise(AnswerShown(2, 3)), "on")};
    // The help box covers cards (0,1) to (2,3) whole and answer (3,3) in part.
    QTest::newRow("help open") << QStringList{HelpButton}
                               << QStringList{Help + "=pane|||on", CloseHelpButton + "=button|закрыть||on",
                                              HelpText + "=text|" + HelpShown + "||on",
                                              Expression(1, 4) + "=" + card(exercise(ExpressionShown(1, 4)), "off"),
                                              Expression(1, 6) + "=" + card(exercise(ExpressionShown(1, 6)), "off"),
                                              Answer(1, 1) + "=" + card(exercise(AnswerShown(1, 1)), "on"),
                                              Expression(1, 1) + "=" + card(exercise(ExpressionShown(1, 1)), "on")};
}

void FormTest::screenReadersFindWhatTheScreenShows()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);
    // The usual point (6, 85) is too low for a button of height 30, so buttons are clicked at (15,
    // 15).
    for (const QString& control : clicks)
        Click(control, qobject_cast<QPushButton*>(Find(control)) ? QPoint(15, 15) : BesideText);
    // A role missing from this table appears as its number, so a failed comparison still tells
    // which role was found.
    const QHash<QAccessible::Role, QString> roles{
        {QAccessible::Window, "window"}, {QAccessible::Grouping, "grouping"}, {QAccessible::Pane, "pane"},
        {QAccessible::Button, "button"}, {QAccessible::StaticText, "text"}, {QAccessible::Graphic, "picture"},
        {QAccessible::Whitespace, "whitespace"}};
    for (const QString& line : expected) {
        // Cut at the first equals sign, since a name further on might hold one. The whole line is
        // put together again for the comparison.
        const QString control = line.section(QLatin1Char('='), 0, 0);
        // Find looks among the form's children, so the form itself has to be taken directly.
        QWidget* widget = control == QLatin1String("Form1") ? FForm.get() : Find(control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        const QAccessible::State state = accessible->state();
        // Either flag takes a control off the screen: a control on a hidden board and one covered
        // by the help box both count as off.
        const bool onScreen = !state.invisible && !state.offscreen;
        const QString found = roles.value(accessible->role(), QString::number(accessible->role())) + QLatin1Char('|')
            + accessible->text(QAccessible::Name) + QLatin1Char('|') + accessible->text(QAccessible::Description)
            + QLatin1Char('|') + (onScreen ? "on" : "off");
        QCOMPARE(control + QLatin1Char('=') + found, line);
        // Off the screen: no place on it, and nothing to press; on it, every card is pressed as it is clicked.
        const QStringList actions = accessible->actionInterface() ? accessible->actionInterface()->actionNames() : QStringList{};
        if (!onScreen) {
            QVERIFY2(accessible->rect().isEmpty(), qPrintable(control));
            QVERIFY2(!actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(control));
        } else if (accessible->role() == QAccessible::Button) {
            QVERIFY2(actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(control));
            // The place is given in screen coordinates and at full size. For a card that the help
            // covers in part, this is still the whole card.
            QCOMPARE(accessible->rect(), QRect(widget->mapToGlobal(QPoint()), widget->size()));
        }
    }
    // Only what is on the screen is in the tree at all.
    const auto children = [](QWidget* parent) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(parent);
        QStringList names;
        for (int index = 0; index < accessible->childCount(); ++index) {
            const QObject* child = accessible->child(index)->object();
            // A caption has an interface but no object behind it. It is listed under its spoken
            // name, so the list stays complete without a null being followed.
            names << (child ? child->objectName() : accessible->child(index)->text(QAccessible::Name));
        }
        return names;
    };
    const QStringList shown = children(FForm.get());
    // Each panel is in the form's tree exactly while it is visible, whichever task the row's
    // clicks have led to.
    for (const QString& panel : {TaskPanel(1), TaskPanel(2), TaskPanel(3), Help})
        QCOMPARE(shown.contains(panel), Find(panel)->isVisible());
    if (FForm->State().ActiveTask() == 1) // a card wholly under the open help box is not either
        QCOMPARE(children(Find(TaskPanel(1))).contains(Expression(1, 4)), !FForm->State().HelpVisible());
    // Every cell of the shown board, where the arrows take the focus, is focusable.
    for (const TColourBox* cell : Find(TaskPanel(FForm->State().ActiveTask()))->findChildren<TColourBox*>()) {
        // A cell hidden under the help may lack the focusable state, so being off the screen is
        // accepted instead. The cast is needed because the query takes a pointer that is not
        // const.
        const QAccessible::State state = QAccessible::queryAccessibleInterface(const_cast<TColourBox*>(cell))->state();
        QVERIFY2(state.focusable || state.offscreen, qPrintable(cell->objectName()));
    }
    // A card is read as one button: its text label is no second thing to read.
    QCOMPARE(QAccessible::queryAccessibleInterface(Find(Expression(1, 1)))->childCount(), 0);
    // A caption is read in the name of the control it names, not beside it as well.
    QAccessibleInterface* helpBox = QAccessible::queryAccessibleInterface(Find(HelpButton)->parentWidget());
    QCOMPARE(helpBox->childCount(), 2);
    QCOMPARE(helpBox->child(0)->object(), Find(HelpButton));
    QAccessibleInterface* doneBox = QAccessible::queryAccessibleInterface(Find(DoneCounter)->parentWidget());
    QCOMPARE(doneBox->childCount(), 1);
    QAccessibleInterface* counter = doneBox->child(0);
    QCOMPARE(counter->object(), Find(DoneCounter));
    QVERIFY(counter->relations(QAccessible::Label).isEmpty());
    // Its name holds the count; it offers no text and no value, either of
    // which a review reads in place of the name.
    QVERIFY(!counter->valueInterface());
    QVERIFY(!counter->textInterface());
    // The shown board's caption is its first line, where it is drawn.
    auto* board = Find<TColourBox>(QStringLiteral("GB%1").arg(FForm->State().ActiveTask()));
    // The caption is expected as child 0, before any card. Having no object is what tells it from
    // the cells that follow.
    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(board)->child(0);
    QVERIFY(caption && !caption->object());
    QCOMPARE(caption->role(), QAccessible::StaticText);
    QCOMPARE(caption->text(QAccessible::Name), SpokenWords::Board(FForm->State().ActiveTask()));
    // The rectangle inside the board is moved to screen coordinates, the ones a screen reader uses
    // to show or click what it reads.
    QCOMPARE(caption->rect(), QRect(board->mapToGlobal(board->CaptionRect().topLeft()), board->CaptionRect().size()));
    QVERIFY(!caption->rect().isEmpty());
    QCOMPARE(caption->parent()->object(), board);
    QCOMPARE(caption->parent()->indexOfChild(caption), 0);
    QCOMPARE(caption->state().invisible || caption->state().offscreen, false);
    for (int task = 1; task <= TaskCount; ++task) {
        auto* other = Find<TColourBox>(TaskPanel(task));
        if (other == board)
            continue;
        QAccessibleInterface* otherCaption = QAccessible::queryAccessibleInterface(other)->child(0);
        // A hidden board still offers its caption, but marked invisible and without a place, so it
        // is not read as part of the screen.
        QVERIFY(otherCaption->state().invisible);
        QVERIFY(otherCaption->rect().isEmpty());
    }
    QAccessibleTextInterface* help = QAccessible::queryAccessibleInterface(Find(HelpText))->textInterface();
    QVERIFY(help);
    // The text must come out whole, line ends included, as a screen reader moves through it by
    // character and line.
    QCOMPARE(help->text(0, help->characterCount()), HelpShown);
}

void FormTest::accessiblePressActsAsAClickWhereTheCardShows()
{
    const auto press = [&](const QString& control) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Find(control));
        // Calls the action directly and sends no mouse event, so the card's own rules have to
        // decide whether it counts as a click.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    press(Expression(1, 1));
    press(Answer(1, 1));
    QCOMPARE(Text(DoneCounter), QStringLiteral("1"));
    press(Answer(1, 2));
    QCOMPARE(Colour(Answer(1, 2)), ErrorColour());
    QCOMPARE(Text(ErrorCounter), QStringLiteral("1"));
    // A hidden board's card and a card under the help box do nothing, as a click there would.
    press(Expression(2, 1));
    press(Answer(2, 1));
    QCOMPARE(Text(ErrorCounter), QStringLiteral("1"));
    press(HelpButton);
    // The button may answer after the action has returned. The comparison therefore runs the event
    // loop until the help is open, and likewise below when it closes.
    QTRY_COMPARE(Find(Help)->width(), OverlayWidth);
    press(Expression(1, 4));
    // The choice is still 1 from the first press. Expression 4 lies under the open help, so its
    // action must not change this to 4.
    QCOMPARE(FForm->State().SelectedTag(), 1);
    press(CloseHelpButton);
    QTRY_COMPARE(Find(Help)->width(), 0);
    // The closed help's button is out of reach.
    QVERIFY(QAccessible::queryAccessibleInterface(Find(CloseHelpButton))->actionInterface()->actionNames().isEmpty());
}

void FormTest::aPointerClickAndAPressOnTheSameCardAreOneClick_data()
{
    // A screen reader's click: what reaches the window, in turn, and the
    // errors counted. "click" and "double click" are the pointer's on a card
    // (a Label its text), "press" the card's Press action, "key" any key.
    QTest::addColumn<QStringList>("inputs");
    // Nothing is chosen in these rows, so each click that counts on an answer is one error. The
    // error counter thus tells how many clicks the program took the inputs for.
    QTest::addColumn<int>("errors");
    QTest::newRow("Press after the pointer's click") << QStringList{"click " + Answer(1, 2), "press " + Answer(1, 2)} << 1;
    QTest::newRow("Press after a click on the card's text") << QStringList{"click " + AnswerText(1, 2), "press " + Answer(1, 2)} << 1;
    QTest::newRow("Press after a double click") << QStringList{"double click " + Answer(1, 2), "press " + Answer(1, 2)} << 1;
    // As Orca 43's chain reaches the program where it did not see the pointer move.
    QTest::newRow("the pointer's clicks after the Press")
        << QStringList{"press " + Answer(1, 2), "double click " + Answer(1, 2)} << 1;
    // The first Press belongs to the pointer's click and makes no second error. It uses that click
    // up, so the next Press is a click of its own and the total is 2.
    QTest::newRow("a second Press") << QStringList{"click " + Answer(1, 2), "press " + Answer(1, 2), "press " + Answer(1, 2)} << 2;
    QTest::newRow("two Presses") << QStringList{"press " + Answer(1, 2), "press " + Answer(1, 2)} << 2;
    QTest::newRow("two pointer clicks") << QStringList{"click " + Answer(1, 2), "click " + AnswerText(1, 2)} << 2;
    // The pairing holds for one card alone: a Press on answer 3 cannot belong to a click on answer
    // 2.
    QTest::newRow("Press on another card") << QStringList{"click " + Answer(1, 2), "press " + Answer(1, 3)} << 2;
    QTest::newRow("a key between them") << QStringList{"click " + Answer(1, 2), "key", "press " + Answer(1, 2)} << 2;
    // The click on the blank cell adds no error itself, but it ends the pairing. The Press on
    // answer 2 then counts again.
    QTest::newRow("a click elsewhere between them")
        << QStringList{"click " + Answer(1, 2), "click " + Blank(1, 0), "press " + Answer(1, 2)} << 2;
}

void FormTest::aPointerClickAndAPressOnTheSameCardAreOneClick()
{
    QFETCH(QStringList, inputs);
    QFETCH(int, errors);
    for (const QString& input : inputs) {
        if (input == QLatin1String("key")) {
            // Shift does nothing on the board by itself, so any change in the count comes from a
            // key having been pressed between the two inputs.
            QTest::keyClick(FForm->windowHandle(), Qt::Key_Shift);
            continue;
        }
        // The control is the last word: "double click " followed by a card's name yields the name.
        // This works as long as object names hold no blank.
        const QString control = input.section(QLatin1Char(' '), -1);
        const QPoint at = qobject_cast<QLabel*>(Find(control)) ? InWindow(control, QPoint(5, 5))
                                                                      : InWindow(control, BesideText);
        // The test looks at the start of the text, so "double click" does not match here and falls
        // through to its own case.
        if (input.startsWith(QLatin1String("click ")))
            QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, at);
        else if (input.startsWith(QLatin1String("double click ")))
            QTest::mouseDClick(FForm->windowHandle(), Qt::LeftButton, {}, at);
        else
            QAccessible::queryAccessibleInterface(Find(control))->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
    }
    QCOMPARE(Text(ErrorCounter), QString::number(errors));
}

// Past the time a screen reader's click takes, a Press is a click of its own.
void FormTest::aPressLongAfterAPointerClickIsAClickOfItsOwn()
{
    // A short time given to a filter of the test's own, so the test need not wait out the one the
    // program uses.
    constexpr std::chrono::milliseconds pairTime{50};
    QWidget window;
    auto* card = new QWidget(&window);
    card->resize(40, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TClickFilter clicks(&window, pairTime);
    clicks.Watch(card);
    QSignalSpy clicked(&clicks, &TClickFilter::Clicked);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    // Follows the mouse click at once and so belongs to it: the spy has heard one click, not two.
    clicks.Press(card);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    // Waits 100 ms, twice the pairing time, so a slightly early timer cannot make the result
    // uncertain. The second mouse click brings the count to 2 and the late Press to 3.
    QTest::qWait(static_cast<int>(pairTime.count()) * 2);
    clicks.Press(card);
    QCOMPARE(clicked.count(), 3);
}

void FormTest::aBoardAndItsCaptionGoInEitherOrderUnderAScreenReader_data()
{
    QTest::addColumn<QString>("first"); // what goes before the board: nothing, its interface or its caption's
    QTest::newRow("the board") << QString();
    QTest::newRow("the board's interface, then the board") << QStringLiteral("board");
    QTest::newRow("the caption's interface, then the board") << QStringLiteral("caption");
}

void FormTest::aBoardAndItsCaptionGoInEitherOrderUnderAScreenReader()
{
    QFETCH(QString, first);
    // Filled in later and read by the handler below, which holds these three by reference. They
    // are declared before the board and so outlive it, even when a failed check leaves the
    // function early.
    QAccessible::Id captionId = 0;
    bool heardOfItsEnd = false;
    bool captionValidAtItsEnd = false;
    // A board of its own, whose end the screen reader hears of before Qt's
    // cache does: it listens before the board has an interface, which its
    // caption's first setting makes.
    std::unique_ptr<TColourBox> board(new TColourBox(FForm.get(), TBoxKind::Board));
    connect(board.get(), &QObject::destroyed, board.get(), [&] {
        heardOfItsEnd = true;
        // Looks the id up without making a new interface. Null means that the caption has gone
        // already, which is as good as one that is no longer valid.
        QAccessibleInterface* caption = QAccessible::accessibleInterface(captionId);
        AskAsAScreenReader(caption);
        captionValidAtItsEnd = caption && caption->isValid();
    });
    // A screen reader's bridge turns accessibility on and asks about what it is told of.
    QAccessible::setActive(true);
    // Each accessibility event is answered with questions at once, in the middle of whatever
    // caused it. This brings out trouble from asking about a control that is half made or half
    // gone.
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) { AskAsAScreenReader(event->accessibleInterface()); });
    // Both settings belong to the whole process. The guard puts them back on every way out,
    // including the early return of a failed check, so the tests after this one do not run under
    // the handler.
    const auto off = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::setActive(false);
    });
    board->setTitle(Heading(1));
    board->show();

    // The board's first child, where it is a caption that is there.
    const auto caption = [](QAccessibleInterface* accessible) {
        // A child without an object is the caption. Id 0 stands for no caption, which lets the
        // result be tested directly.
        QAccessibleInterface* child = accessible->child(0);
        return child && child->isValid() && !child->object() ? QAccessible::uniqueId(child) : 0;
    };
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(board.get());
    captionId = caption(accessible);
    QVERIFY(captionId);
    if (first == QLatin1String("board")) {
        // Deleting the board's interface must take the caption's with it. Asking again makes a new
        // interface with a new caption, so the id is read afresh; the old one would make the last
        // check pass for no reason.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
        QVERIFY(!QAccessible::accessibleInterface(captionId));
        accessible = QAccessible::queryAccessibleInterface(board.get());
        captionId = caption(accessible);
        QVERIFY(captionId);
    } else if (first == QLatin1String("caption")) {
        QAccessible::deleteAccessibleInterface(captionId);
        // With its caption gone, the board has nothing left to offer. Asking for child 0 must give
        // null rather than the deleted interface.
        QCOMPARE(accessible->childCount(), 0);
        QVERIFY(!accessible->child(0));
    }
    // The board's end calls the handler connected above, which asks about the caption while the
    // board is being taken apart. The checks after this read what it noted down.
    board.reset();
    QVERIFY(heardOfItsEnd);
    QVERIFY2(!captionValidAtItsEnd, "a board being destroyed still had a valid caption");
    // The caption must not stay in Qt's cache after its board, or a screen reader holding the id
    // could reach an interface whose board is gone.
    QVERIFY(!QAccessible::accessibleInterface(captionId));
}

// Runs on a full QApplication, as these tests show widgets and need their focus and events.
QTEST_MAIN(FormTest)
#include "FormTest.moc"
