/*
 * Reads pictures by path and gathers them into icons, with a separate file for each size or scale.
 */
#include "TPictures.h"

#include <QImageReader>
#include <QPixmap>

#include <cstdio>

QImage ReadPicture(const QString& path)
{
    QImageReader reader(path, path.section(QLatin1Char('.'), -1).toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon PictureAtEveryScale(const QString& path)
{
    const QImage laidOut = ReadPicture(path);
    if (laidOut.isNull()) {
        std::fprintf(stderr, "tarvik: the owl picture could not be read (Qt's GIF image plugin is missing); "
                             "the drill works without it\n");
        return {};
    }
    QIcon picture(QPixmap::fromImage(laidOut));
    const QString stem = path.left(path.lastIndexOf(QLatin1Char('.')));
    for (const qreal scale : PictureScales)
        picture.addPixmap(QPixmap::fromImage(ReadPicture(QStringLiteral("%1@%2x.png").arg(stem).arg(scale))));
    return picture;
}

QIcon WindowIcon()
{
    QIcon owl;
    // Here too an unreadable size is left out, without a message.
    for (const int size : WindowIconSizes)
        owl.addPixmap(QPixmap::fromImage(ReadPicture(QStringLiteral(":/icons/%1/app-icon.png").arg(size))));
    return owl;
}
