#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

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

// A picture of the laid-out size in every one of PictureScales; Qt picks the
// one for the device pixels asked for, and smooths any other scale from the
// next larger. Where the laid-out file cannot be read, none, and one line on
// stderr says so: the drill works without it.
QIcon PictureAtEveryScale(const QString& path);

// The owl for the window's title bar and the desktop's task switcher, in
// each of WindowIconSizes.
QIcon WindowIcon();
