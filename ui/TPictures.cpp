#include "TPictures.h"

#include <QImageReader>
#include <QPixmap>

QImage ReadPicture(const QString& path)
{
    QImageReader reader(path, path.section(QLatin1Char('.'), -1).toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon WindowIcon()
{
    QIcon owl;
    for (const int size : WindowIconSizes)
        owl.addPixmap(QPixmap::fromImage(ReadPicture(QStringLiteral(":/icons/%1/app-icon.png").arg(size))));
    return owl;
}
