// The overlay's picture, and where on the screen it goes.
#pragma once

#include <QRect>
#include <QString>

namespace veil {

// Any other number stretches too.
enum class ZoomMode { natural = 0, stretch = 1, fit = 2, fill = 3 };

QRect placePicture(QSize picture, QSize window, ZoomMode mode);

QString preparedPicturePath();

// Leaves the picture at the prepared path as a bitmap of at most 1920 x 1080, or nothing when it cannot be read.
void preparePicture(const QString& path);

}  // namespace veil
