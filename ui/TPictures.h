#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <utility>

class QWindow;

// The sizes the owl is installed in as the desktop's icon (CMake's
// TARVIK_ICON_SIZES, from resources/owl-sizes.txt), which the window's icon
// holds too.
inline constexpr int WindowIconSizes[] = {TARVIK_ICON_SIZES};

// The scales a picture also comes drawn for, beside its laid-out file (CMake's
// TARVIK_PICTURE_SCALES, from resources/owl-sizes.txt): the file's name with
// @<scale>x, a PNG rendered from the drawing, so that it is crisp where a
// desktop scales by these.
inline constexpr qreal PictureScales[] = {TARVIK_PICTURE_SCALES};

// The picture in a file, read by the format its name ends in (".png", ".gif"),
// or a null image where it cannot be read. Qt's own readers, handed a file,
// first load every image plugin installed and ask each whether it reads the
// format, SVG's and JPEG's with their libraries, before they try Qt's built-in
// PNG reader: time and memory at start-up, before the window is on the
// screen. Named, only the reader of that format is asked.
QImage ReadPicture(const QString& path);

// The files a picture comes in, by the scale each is drawn for: the laid-out
// file at 1, then for each of PictureScales the file's name with @<scale>x, a
// PNG rendered from the drawing, so that it is crisp where a desktop scales by
// these.
QList<std::pair<qreal, QString>> PictureFiles(const QString& path);

// The picture for a place of so many device pixels, read from the one of its
// files (each its laid-out size times its scale) that Qt would pick among all
// of them: the smallest that covers the place, else the largest; Qt's icon
// smooths it down to fit. Only that file is read, as a window opens with one
// scale: reading them all would hold its first showing back. Where it cannot
// be read, none, and one line on stderr says so: the drill works without it.
QIcon PictureFor(const QString& path, QSize laidOut, QSize place);

// The owl for the window's title bar and the desktop's task switcher, in
// each of WindowIconSizes.
QIcon WindowIcon();

// Hands WindowIcon to the application once its window is first on the
// screen and painted: read and sent before, it would hold the window back.
void HandOverWindowIconOnceShown(QWindow* window);
