// startup_floor: what the toolkit alone costs for a window like the program's:
// a bare Qt window of the same size, flags and fonts, with one control of each
// kind the program uses, placed where the program has one, and the owl; no
// window icon and none of the program's own start-up. startup_bench starts it
// beside the program.

#include "TControlSpec.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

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
    window.setWindowTitle(QString::fromUtf8(WindowTitle));
    window.setFixedSize(ClientSize);
    window.setPalette(WhiteWindow(window.palette()));
    window.setAutoFillBackground(true);
    window.setFont(FontFor(TFontRole::Form));
    const QFont arial = FontFor(TFontRole::Normal);

    const std::string_view heading = TaskSet(1).Heading;
    auto* board = new QGroupBox(QString::fromUtf8(heading), &window);
    board->setFont(FontFor(TFontRole::Heading));
    board->setGeometry(InClientArea(TaskPanelNames[0]));

    auto* caption = new QLabel(QString::fromUtf8(ControlSpec(DoneCaptionName).Text), &window);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(arial);
    caption->move(InClientArea(DoneCaptionName).topLeft());
    caption->resize(caption->sizeHint());

    auto* counter = new QLabel(QString::fromUtf8(ControlSpec(DoneCounterName).Text), &window);
    counter->setTextFormat(Qt::PlainText);
    counter->setFont(arial);
    counter->setFrameStyle(QFrame::Box | QFrame::Plain);
    counter->setAlignment(Qt::AlignCenter);
    counter->setPalette(WhiteWindow(counter->palette()));
    counter->setAutoFillBackground(true);
    counter->setGeometry(InClientArea(DoneCounterName));

    auto* button = new QPushButton(QString::fromUtf8(ControlSpec(TaskButtonNames[0]).Text), &window);
    button->setFont(arial);
    button->setGeometry(InClientArea(TaskButtonNames[0]));

    auto* owl = new QLabel(&window);
    owl->setPixmap(QPixmap(QString::fromUtf8(ControlSpec(OwlName).Text)));
    owl->setGeometry(InClientArea(OwlName));

    window.show();
    return application.exec();
}
