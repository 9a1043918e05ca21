/*
 * Builds the real window under many system palettes and measures the contrast of its texts and of
 * its card colours against each other. Each data row sets the application palette, creates a fresh
 * TForm1, checks it at the start, clicks a wrong and a right answer, opens the help and checks
 * again. The palette found at the start is saved once and put back after each row, so rows do not
 * affect one another. Two further tests pin the exact colours of the light palette and the
 * contrast formula itself.
 */
#include "TColourBox.h"
#include "TColourScheme.h"
#include "TWindowParts.h"
#include "TWindowsColours.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "TReadableText.h"

namespace {

// The four colours a row varies; the remaining palette roles follow from them in PaletteOf.
struct TSystemColours {
    QColor WindowText;
    QColor Window;
    QColor Button;
    QColor ButtonText;
};

QPalette PaletteOf(const TSystemColours& colours)
{
    // This constructor derives the other roles from the button and window colours, so the text
    // colours must be set afterwards or the derived ones would stand. setColor without a group
    // covers active, inactive and disabled alike.
    QPalette palette(colours.Button, colours.Window);
    palette.setColor(QPalette::WindowText, colours.WindowText);
    palette.setColor(QPalette::Text, colours.WindowText);
    palette.setColor(QPalette::ButtonText, colours.ButtonText);
    return palette;
}

// Serves as the expected window colour of the light rows and, further down, as the sign that a row
// is light.
const QColor White(0xFF, 0xFF, 0xFF);

// What lies behind a label: its own fill, else the box it sits on, else the window.
QColor BehindOf(const QWidget* control)
{
    // Starts at the control itself, so a label with its own fill is measured against that and not
    // against its box.
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (auto* box = qobject_cast<const TColourBox*>(widget))
            return box->Colour();
        if (widget->autoFillBackground())
            return widget->palette().color(widget->backgroundRole());
    }
    // If nothing on the way up fills its background, the colour is invalid and cannot equal the
    // window colour a row expects.
    return {};
}

} // namespace

// The window under the palettes desktops really hand Qt, and under palettes
// no desktop should: every text stays readable, the card colours stay apart.
class ColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each data row as well as after each plain test function, also when
    // it failed.
    void cleanup();

    void everyTextIsReadableAndTheCardsStayApart_data();
    void everyTextIsReadableAndTheCardsStayApart();
    void theLightPaletteKeepsTodaysColours();
    void contrastIsMeasuredAsWcagDefinesIt();

private:
    void CheckEveryText(const QString& when, double least) const;

    QPalette FLight;
    std::unique_ptr<TForm1> FForm;
};

void ColourSchemeTest::initTestCase()
{
    FLight = QApplication::palette();
}

void ColourSchemeTest::cleanup()
{
    // The window goes first, so the restored palette does not reach a form built under the old
    // one.
    FForm.reset();
    QApplication::setPalette(FLight);
}

void ColourSchemeTest::everyTextIsReadableAndTheCardsStayApart_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QColor>("window"); // the window's colour, its blanks' and its counters'
    QTest::addColumn<double>("least");  // the least contrast of every text
    constexpr double AA = TColourScheme::MinTextContrast;
    constexpr double AAA = TColourScheme::HighTextContrast;
    const auto row = [](const char* name, TSystemColours colours, QColor window, double least) {
        QTest::newRow(name) << PaletteOf(colours) << window << least;
    };
    // The saved starting palette is still in force here, since the rows are collected before the
    // first one runs.
    QTest::newRow("the default light palette") << QApplication::palette() << White << AA;
    // The window column is the colour expected on screen, not always the palette's own: dark rows
    // keep theirs, while light ones expect pure white even from #fdfdfc or #efefef.
    row("GNOME Adwaita dark through gtk3", {"#f0f0f0", "#323232", "#323232", "#f0f0f0"}, "#323232", AAA);
    row("KDE Breeze Dark", {"#eff0f1", "#31363b", "#31363b", "#eff0f1"}, "#31363b", AAA);
    row("qt6ct darker", {"#ffffff", "#222020", "#424245", "#ffffff"}, "#222020", AAA);
    row("Adwaita-Dark style", {"#eeeeec", "#353535", "#373737", "#eeeeec"}, "#353535", AAA);
    // #aaaaaa on #333333 is about 5.4:1, above the 4.5 that WCAG asks for AA but below the 7 for
    // AAA, so this row demands the lower level.
    row("a dim dark palette, its text short of AAA", {"#aaaaaa", "#333333", "#444444", "#aaaaaa"}, "#333333", AA);
    row("a dark palette whose text is short of AA", {"#777777", "#222222", "#333333", "#777777"}, "#222222", AA);
    row("Adwaita-HighContrast style", {"#272c2e", "#fdfdfc", "#fafaf9", "#272c2e"}, White, AA);
    row("high contrast black, yellow button text", {"#ffffff", "#000000", "#000000", "#ffff00"}, "#000000", AAA);
    QTest::newRow("Windows High Contrast Black") << WindowsPalette(HighContrastBlackColours) << QColor("#000000") << AAA;
    QTest::newRow("Windows High Contrast White") << WindowsPalette(HighContrastWhiteColours) << White << AA;
    row("buttons white as the window", {"#000000", "#ffffff", "#ffffff", "#000000"}, White, AA);
    row("buttons a shade lighter than the stock face", {"#000000", "#efefef", "#f3f3f3", "#000000"}, White, AA);
    // From here on some palettes have a button face equal or close to the red or the answer
    // colour. Expression cards take the button colour where they can, so these rows force it to
    // move.
    row("buttons red as an error", {"#000000", "#efefef", TColourScheme::WrongAnswerRed, "#ffffff"}, White, AA);
    row("buttons in the answer colour", {"#000000", "#efefef", TColourScheme::InactiveCaption, "#000000"}, White, AA);
    row("buttons a hair from the answer colour", {"#000000", "#efefef", "#c4d0dc", "#000000"}, White, AA);
    row("dark buttons red as an error", {"#ffffff", "#000000", TColourScheme::WrongAnswerRed, "#ffffff"}, "#000000", AAA);
    row("text white as the window", {"#ffffff", "#ffffff", "#efefef", "#ffffff"}, White, AA);
    row("button text as the button", {"#000000", "#efefef", "#efefef", "#efefef"}, White, AA);
    // #777777 on white comes to about 4.48:1, a hair under 4.5, so the text cannot be used as it
    // is.
    row("mid-grey text just short of AA", {"#777777", "#efefef", "#efefef", "#777777"}, White, AA);
    row("pure black everywhere", {"#000000", "#000000", "#000000", "#000000"}, White, AA);
}

// QVERIFY2 returns from this function alone. The failure is recorded, but the calling test goes on
// with its next step.
void ColourSchemeTest::CheckEveryText(const QString& when, double least) const
{
    // A window without the focus draws with the Inactive group, so a colour set for the active one
    // alone would fail here.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QLabel* label : FForm->findChildren<QLabel*>()) {
            // A label without text has nothing to read, as on a matched card.
            if (label->text().isEmpty())
                continue;
            const QColor text = label->palette().color(group, label->foregroundRole());
            const double contrast = TColourScheme::Contrast(text, BehindOf(label));
            QVERIFY2(contrast >= least, qPrintable(QStringLiteral("%1 %2: %3 on %4 is %5:1")
                                                     .arg(when, label->objectName(), text.name(),
                                                          BehindOf(label).name()).arg(contrast, 0, 'f', 2)));
        }
        for (TColourBox* box : FForm->findChildren<TColourBox*>()) {
            if (box->title().isEmpty())
                continue;
            // A heading is painted on its box, so it is measured against the box's Colour and not
            // against a palette background.
            const double contrast = TColourScheme::Contrast(box->palette().color(group, QPalette::WindowText), box->Colour());
            QVERIFY2(contrast >= least, qPrintable(QStringLiteral("%1 heading %2").arg(when, box->objectName())));
        }
        for (QPushButton* button : FForm->findChildren<QPushButton*>()) {
            // Buttons carry their own background, so both colours come from the button's palette.
            const QPalette& colours = button->palette();
            const double contrast = TColourScheme::Contrast(colours.color(group, QPalette::ButtonText),
                                                           colours.color(group, QPalette::Button));
            QVERIFY2(contrast >= least, qPrintable(QStringLiteral("%1 %2").arg(when, button->objectName())));
        }
    }
}

void ColourSchemeTest::everyTextIsReadableAndTheCardsStayApart()
{
    QFETCH(QPalette, palette);
    QFETCH(QColor, window);
    QFETCH(double, least);
    // Must come before the form is built, so that the window starts under this palette instead of
    // being switched to it.
    QApplication::setPalette(palette);
    FForm = std::make_unique<TForm1>();
    FForm->show();
    // The clicks below go through the native window, which has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(FForm->palette().color(QPalette::Window), window);
    using namespace WindowParts;
    for (const QString& counter : {DoneCounter, ErrorCounter})
        QCOMPARE(BehindOf(FForm->findChild<QLabel*>(counter)), window);

    CheckEveryText(QStringLiteral("at start"), least);
    // A wrong answer puts its text on red; a right one swaps the colours.
    const auto click = [&](const QString& box) {
        QWidget* card = FForm->findChild<QWidget*>(box);
        // The point is given in the card's coordinates and mapped to the form, because the event
        // goes to the window and Qt finds the widget under it, as with a real click.
        QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, card->mapTo(FForm.get(), QPoint(6, 85)));
    };
    // The order matters: with nothing selected yet, answer 2 is wrong and turns red; then
    // expression 1 and answer 1 form a match. The red card must survive that match, so both states
    // are on the board for the second check.
    click(Answer(1, 2));
    click(Expression(1, 1));
    click(Answer(1, 1));
    const QColor error = FForm->ColourOf(TCardColour::ErrorColour);
    QCOMPARE(FForm->findChild<TColourBox*>(Answer(1, 2))->Colour(), error);
    QCOMPARE(FForm->findChild<TColourBox*>(Expression(1, 1))->Colour(), FForm->ColourOf(TCardColour::AnswerColour));
    FForm->findChild<QPushButton*>(HelpButton)->click();
    CheckEveryText(QStringLiteral("after a wrong answer, with help open"), least);
    // The panels, their blanks and the help: every box that is no card.
    for (TColourBox* box : FForm->findChildren<TColourBox*>()) {
        // Tag 0 marks a box that is no card; such boxes must blend into the window.
        if (box->Tag() == 0)
            QVERIFY2(box->Colour() == window, qPrintable(box->objectName() + QStringLiteral(" is ") + box->Colour().name()));
    }

    const QColor expression = FForm->ColourOf(TCardColour::ExpressionColour);
    const QColor answer = FForm->ColourOf(TCardColour::AnswerColour);
    QVERIFY2(TColourScheme::IsRed(error), qPrintable(error.name()));
    // The light palettes keep their red as it is.
    if (window == White)
        QCOMPARE(error, TColourScheme::WrongAnswerRed);
    const bool light = window == White;
    // The six pairs that four colours can form, each with its own margin. On a light window the
    // expression card may lie closer to the blanks, since the button face is often nearly white
    // itself.
    const struct {
        const char* Pair;
        QColor A;
        QColor B;
        double Least;
    } apart[] = {
        {"expression and blank", expression, window, light ? TColourScheme::MinBlankContrast : TColourScheme::MinCardContrast},
        {"answer and blank", answer, window, TColourScheme::MinCardContrast},
        {"error and blank", error, window, TColourScheme::MinCardContrast},
        {"expression and answer", expression, answer, TColourScheme::MinCardContrast},
        {"expression and error", expression, error, TColourScheme::MinCardContrast},
        {"answer and error", answer, error, TColourScheme::MinCardContrast},
    };
    // This least is the margin of the pair and hides the text contrast fetched from the data row.
    for (const auto& [pair, a, b, least] : apart) {
        const double contrast = TColourScheme::Contrast(a, b);
        QVERIFY2(contrast >= least, qPrintable(QStringLiteral("%1: %2 and %3 are %4:1")
                                                   .arg(QLatin1String(pair), a.name(), b.name()).arg(contrast)));
    }
    // A button colour that had to move clears the blanks by the full margin too.
    if (expression != palette.color(QPalette::Active, QPalette::Button))
        QVERIFY(TColourScheme::Contrast(expression, window) >= TColourScheme::MinCardContrast);
}

void ColourSchemeTest::theLightPaletteKeepsTodaysColours()
{
    // No palette is set here; cleanup has already restored the one saved at the start, which the
    // expression colour is compared with below.
    FForm = std::make_unique<TForm1>();
    const TColourScheme& scheme = FForm->Scheme();
    // Today's colours as figures of their own, on purpose: the scheme's constants are what they check.
    const QColor black(0x00, 0x00, 0x00);
    const QColor red(0xFF, 0x00, 0x00);
    QCOMPARE(scheme.Card(TCardColour::ExpressionColour).Background, FLight.color(QPalette::Button));
    QCOMPARE(scheme.Card(TCardColour::AnswerColour).Background, QColor(0xBF, 0xCD, 0xDB));
    QCOMPARE(scheme.Card(TCardColour::ErrorColour).Background, red);
    for (const TCardColour colour : {TCardColour::ExpressionColour, TCardColour::AnswerColour, TCardColour::ErrorColour})
        QCOMPARE(scheme.Card(colour).Text, black);
    QCOMPARE(scheme.Window().Background, White);
    QCOMPARE(scheme.Window().Text, black);
    QCOMPARE(scheme.Button().Text, black);
    QCOMPARE(scheme.HelpTitle(), QColor(0x80, 0x00, 0x00));
}

void ColourSchemeTest::contrastIsMeasuredAsWcagDefinesIt()
{
    // WCAG divides the lighter luminance plus 0.05 by the darker plus 0.05. Black and white give
    // 1.05 / 0.05 = 21; red has a luminance of 0.2126, so white on it gives 1.05 / 0.2626, about
    // 4.00, and black 0.2626 / 0.05, about 5.25. Scaling by 100 and rounding compares two decimals
    // without floating-point noise.
    QCOMPARE(qRound(TColourScheme::Contrast(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(qRound(TColourScheme::Contrast(Qt::white, Qt::red) * 100), 400);
    QCOMPARE(qRound(TColourScheme::Contrast(Qt::black, Qt::red) * 100), 525);
    // The second argument is the wanted text colour. White on red reaches just 4.00 and gives way
    // to black, while #f0f0f0 on #323232 has about 11:1 and is kept.
    QCOMPARE(TColourScheme::TextOn(QColor(Qt::red), Qt::white), QColor(Qt::black));
    QCOMPARE(TColourScheme::TextOn(QColor(0x32, 0x32, 0x32), QColor(0xf0, 0xf0, 0xf0)), QColor(0xf0, 0xf0, 0xf0));
}

// Supplies main with a QApplication. The class is declared in a source file, so its generated
// meta-object code has to be included below it.
QTEST_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
