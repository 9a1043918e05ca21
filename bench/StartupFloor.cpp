// startup_floor: what the toolkit alone costs for a window like the program's:
// a bare Qt window of the same size, flags and fonts, with one control of each
// kind the program uses, placed where the program has one, and the owl; no
// window icon and none of the program's own start-up. startup_bench starts it
// beside the program.

#include "TFontRole.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr QSize ClientSize{1037, 573};

QPalette WhiteWindow(QPalette palette)
{
    palette.setColor(QPalette::Window, Qt::white);
    return palette;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                | Qt::WindowStaysOnTopHint);
    window.setWindowTitle(QStringLiteral("ТАРВИК (Умножение десятичных дробей)"));
    window.setFixedSize(ClientSize);
    window.setPalette(WhiteWindow(window.palette()));
    window.setAutoFillBackground(true);
    window.setFont(FontFor(TFontRole::Form));
    const QFont arial = FontFor(TFontRole::Normal);

    auto* board = new QGroupBox(QStringLiteral("Умножение десятичных дробей (задание 1)"), &window);
    board->setFont(FontFor(TFontRole::Heading));
    board->setGeometry(8, 28, 832, 540);

    auto* caption = new QLabel(QStringLiteral("выполнено"), &window);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(arial);
    caption->move(862, 162);
    caption->resize(caption->sizeHint());

    auto* counter = new QLabel(QStringLiteral("0"), &window);
    counter->setTextFormat(Qt::PlainText);
    counter->setFont(arial);
    counter->setFrameStyle(QFrame::Box | QFrame::Plain);
    counter->setAlignment(Qt::AlignCenter);
    counter->setPalette(WhiteWindow(counter->palette()));
    counter->setAutoFillBackground(true);
    counter->setGeometry(909, 194, 60, 41);

    auto* button = new QPushButton(QStringLiteral("задание 1"), &window);
    button->setFont(arial);
    button->setGeometry(854, 358, 169, 30);

    auto* owl = new QLabel(&window);
    owl->setPixmap(QPixmap(QStringLiteral(":/owl.gif")));
    owl->setGeometry(948, 66, 67, 78);

    window.show();
    return application.exec();
}
