/*
 * Finds, reads and hands over the program's pictures. A picture's place on the screen decides
 * which one of its files is decoded, and a failed read ends in an empty icon and a line on stderr.
 * The window's icon takes a later path: an event filter waits for the window to be exposed, then
 * queues the reading behind the first paint.
 */
#include "TPictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <cstdio>

QImage ReadPicture(const QString& path)
{
    QImageReader reader(path, path.section(QLatin1Char('.'), -1).toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QList<std::pair<qreal, QString>> PictureFiles(const QString& path)
{
    QList<std::pair<qreal, QString>> files{{1.0, path}};
    const QString stem = path.left(path.lastIndexOf(QLatin1Char('.')));
    for (const qreal scale : PictureScales)
        files.append({scale, QStringLiteral("%1@%2x.png").arg(stem).arg(scale)});
    return files;
}

QIcon PictureFor(const QString& path, QSize laidOut, QSize place)
{
    const auto area = [](QSize size) { return qint64{size.width()} * size.height(); };
    const QList<std::pair<qreal, QString>> files = PictureFiles(path);
    // In the order of their scales, the laid-out file first.
    auto chosen = std::find_if(files.cbegin(), files.cend(), [&](const auto& file) {
        // The first match is the smallest only while PictureScales ascends. Laid out 100 by 50 for
        // a place of 150 by 75, scale 1 gives 5000 of the 11250 pixels needed, so a file at 1.5 is
        // taken.
        return area((QSizeF(laidOut) * file.first).toSize()) >= area(place);
    });
    // The laid-out file is always listed, so there is a last one to step back to.
    if (chosen == files.cend())
        --chosen;
    const QImage picture = ReadPicture(chosen->second);
    if (picture.isNull()) {
        // The PNGs are read by Qt itself; the GIF by a plugin a system may lack.
        std::fputs(chosen == files.cbegin() ? "tarvik: the owl picture could not be read (Qt's GIF image plugin is "
                                              "missing); the drill works without it\n"
                                            : "tarvik: the owl picture could not be read; the drill works without it\n",
                   stderr);
        return {};
    }
    return QIcon(QPixmap::fromImage(picture));
}

QIcon WindowIcon()
{
    QIcon owl;
    for (const int size : WindowIconSizes)
        owl.addPixmap(QPixmap::fromImage(ReadPicture(QStringLiteral(":/icons/%1/app-icon.png").arg(size))));
    return owl;
}

namespace {

// Owned by the window, and gone once it has handed the icon over.
class TIconHandOver : public QObject {
public:
    explicit TIconHandOver(QWindow* window)
        : QObject(window)
    {
        if (window->isExposed())
            HandOver();
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends Expose when a window stops being exposed, hence the second test.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Later exposures must not queue a second hand-over.
            watched->removeEventFilter(this);
            HandOver();
        }
        return false;
    }

private:
    // Queued: the window paints its first frame in the event that exposes it.
    void HandOver()
    {
        // With this object as context, the call is dropped if the window is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QGuiApplication::setWindowIcon(WindowIcon());
                deleteLater();
            },
            Qt::QueuedConnection);
    }
};

} // namespace

void HandOverWindowIconOnceShown(QWindow* window)
{
    new TIconHandOver(window);
}
