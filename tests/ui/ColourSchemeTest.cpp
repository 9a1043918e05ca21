#include "TColourBox.h"
#include "TColourScheme.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

struct TSystemColours {
    QColor WindowText;
    QColor Window;
    QColor Button;
    QColor ButtonText;
};

QPalette PaletteOf(const TSystemColours& colours)
{
    QPalette palette(colours.Button, colours.Window);
    palette.setColor(QPalette::WindowText, colours.WindowText);
    palette.setColor(QPalette::Text, colours.WindowText);
    palette.setColor(QPalette::ButtonText, colours.ButtonText);
    return palette;
}

const QColor White(0xFF, 0xFF, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);

// What lies behind a label: its own fill, else the box it sits on, else the window.
QColor BehindOf(const QWidget* control)
{
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (auto* box = qobject_cast<const TColourBox*>(widget))
            return box->Colour();
        if (widget->autoFillBackground())
            return widget->palette().color(widget->backgroundRole());
    }
    return {};
}

} // namespace

// The window under the palettes desktops really hand Qt, and under palettes
// no desktop should: every text stays readable, the card colours stay apart.
class ColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyTextIsReadableAndTheCardsStayApart_data();
    void everyTextIsReadableAndTheCardsStayApart();
    void theLightPaletteKeepsTodaysColours();
    void contrastIsMeasuredAsWcagDefinesIt();

private:
    void CheckEveryText(const QString& when) const;

    QPalette FLight;
    std::unique_ptr<TForm1> FForm;
};

void ColourSchemeTest::initTestCase()
{
    FLight = QApplication::palette();
}

void ColourSchemeTest::cleanup()
{
    FForm.reset();
    QApplication::setPalette(FLight);
}

void ColourSchemeTest::everyTextIsReadableAndTheCardsStayApart_data()
{
    QTest::addColumn<QPalette>("palette");
    const auto row = [](const char* name, TSystemColours colours) { QTest::newRow(name) << PaletteOf(colours); };
    QTest::newRow("the default light palette") << QApplication::palette();
    row("GNOME Adwaita dark through gtk3", {"#f0f0f0", "#323232", "#323232", "#f0f0f0"});
    row("KDE Breeze Dark", {"#eff0f1", "#31363b", "#31363b", "#eff0f1"});
    row("qt6ct darker", {"#ffffff", "#222020", "#424245", "#ffffff"});
    row("Adwaita-Dark style", {"#eeeeec", "#353535", "#373737", "#eeeeec"});
    row("Adwaita-HighContrast style", {"#272c2e", "#fdfdfc", "#fafaf9", "#272c2e"});
    row("high contrast black", {"#ffffff", "#000000", "#000000", "#ffff00"});
    row("buttons white as the window", {"#000000", "#ffffff", "#ffffff", "#000000"});
    row("buttons red as an error", {"#000000", "#efefef", "#ff0000", "#ffffff"});
    row("buttons in the answer colour", {"#000000", "#efefef", "#bfcddb", "#000000"});
    row("buttons a hair from the answer colour", {"#000000", "#efefef", "#c4d0dc", "#000000"});
    row("text white as the window", {"#ffffff", "#ffffff", "#efefef", "#ffffff"});
    row("button text as the button", {"#000000", "#efefef", "#efefef", "#efefef"});
    row("mid-grey text just short of AA", {"#777777", "#efefef", "#efefef", "#777777"});
    row("pure black everywhere", {"#000000", "#000000", "#000000", "#000000"});
}

void ColourSchemeTest::CheckEveryText(const QString& when) const
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QLabel* label : FForm->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const QColor text = label->palette().color(group, label->foregroundRole());
            const double contrast = TColourScheme::Contrast(text, BehindOf(label));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 %2: %3 on %4 is %5:1")
                                                     .arg(when, label->objectName(), text.name(),
                                                          BehindOf(label).name()).arg(contrast, 0, 'f', 2)));
        }
        for (TColourBox* box : FForm->findChildren<TColourBox*>()) {
            if (box->title().isEmpty())
                continue;
            const double contrast = TColourScheme::Contrast(box->palette().color(group, QPalette::WindowText), box->Colour());
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 heading %2").arg(when, box->objectName())));
        }
        for (QPushButton* button : FForm->findChildren<QPushButton*>()) {
            const QPalette& colours = button->palette();
            const double contrast = TColourScheme::Contrast(colours.color(group, QPalette::ButtonText),
                                                           colours.color(group, QPalette::Button));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 %2").arg(when, button->objectName())));
        }
    }
}

void ColourSchemeTest::everyTextIsReadableAndTheCardsStayApart()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    FForm = std::make_unique<TForm1>();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(FForm->palette().color(QPalette::Window), White);

    CheckEveryText(QStringLiteral("at start"));
    // A wrong answer puts its text on red; a right one swaps the colours.
    const auto click = [&](const char* box) {
        QWidget* card = FForm->findChild<QWidget*>(QLatin1String(box));
        QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, card->mapTo(FForm.get(), QPoint(6, 85)));
    };
    click("GroupBox24");
    click("GroupBox1");
    click("GroupBox19");
    QCOMPARE(FForm->findChild<TColourBox*>(QStringLiteral("GroupBox24"))->Colour(), Red);
    QCOMPARE(FForm->findChild<TColourBox*>(QStringLiteral("GroupBox1"))->Colour(), FForm->ColourOf(TCardColour::AnswerColour));
    FForm->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    CheckEveryText(QStringLiteral("after a wrong answer, with help open"));

    const QColor cards[] = {FForm->ColourOf(TCardColour::ExpressionColour), FForm->ColourOf(TCardColour::AnswerColour),
                            FForm->ColourOf(TCardColour::ErrorColour), White};
    QCOMPARE(cards[2], Red);
    for (std::size_t a = 0; a < std::size(cards); ++a) {
        for (std::size_t b = a + 1; b < std::size(cards); ++b) {
            const double contrast = TColourScheme::Contrast(cards[a], cards[b]);
            QVERIFY2(contrast >= TColourScheme::MinKeptContrast,
                     qPrintable(QStringLiteral("%1 and %2 are %3:1").arg(cards[a].name(), cards[b].name()).arg(contrast)));
        }
    }
    // A system colour that had to move clears the others by the full margin.
    const QColor button = palette.color(QPalette::Active, QPalette::Button);
    if (cards[0] != button) {
        for (const QColor& other : {White, Red})
            QVERIFY(TColourScheme::Contrast(cards[0], other) >= TColourScheme::MinMovedContrast);
    }
}

void ColourSchemeTest::theLightPaletteKeepsTodaysColours()
{
    FForm = std::make_unique<TForm1>();
    const TColourScheme& scheme = FForm->Scheme();
    const QColor black(0x00, 0x00, 0x00);
    QCOMPARE(scheme.Card(TCardColour::ExpressionColour).Background, FLight.color(QPalette::Button));
    QCOMPARE(scheme.Card(TCardColour::AnswerColour).Background, QColor(0xBF, 0xCD, 0xDB));
    QCOMPARE(scheme.Card(TCardColour::ErrorColour).Background, Red);
    for (const TCardColour colour : {TCardColour::ExpressionColour, TCardColour::AnswerColour, TCardColour::ErrorColour})
        QCOMPARE(scheme.Card(colour).Text, black);
    QCOMPARE(scheme.Window().Text, black);
    QCOMPARE(scheme.Button().Text, black);
    QCOMPARE(scheme.HelpTitle(), QColor(0x80, 0x00, 0x00));
}

void ColourSchemeTest::contrastIsMeasuredAsWcagDefinesIt()
{
    QCOMPARE(qRound(TColourScheme::Contrast(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(qRound(TColourScheme::Contrast(Qt::white, Qt::red) * 100), 400);
    QCOMPARE(qRound(TColourScheme::Contrast(Qt::black, Qt::red) * 100), 525);
    QCOMPARE(TColourScheme::TextOn(Red, Qt::white), QColor(Qt::black));
    QCOMPARE(TColourScheme::TextOn(QColor(0x32, 0x32, 0x32), QColor(0xf0, 0xf0, 0xf0)), QColor(0xf0, 0xf0, 0xf0));
}

QTEST_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
