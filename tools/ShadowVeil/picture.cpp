#include "tools/ShadowVeil/picture.h"

#include <QDir>
#include <QImage>

namespace veil {
namespace {

constexpr QSize kLargestPicture(1920, 1080);

QRect centred(QSize size, QSize window) {
    return {QPoint((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size};
}

}  // namespace

QRect placePicture(QSize picture, QSize window, ZoomMode mode) {
    switch (mode) {
        case ZoomMode::natural:
            return centred(picture, window);
        case ZoomMode::fit:
            return centred(picture.scaled(window, Qt::KeepAspectRatio), window);
        case ZoomMode::fill:
            return centred(picture.scaled(window, Qt::KeepAspectRatioByExpanding), window);
        default:
            return {QPoint(0, 0), window};
    }
}

QString preparedPicturePath() { return QDir::toNativeSeparators(QDir::tempPath()) + "\\_tmpback.bmp"; }

void preparePicture(const QString& path) {
    QImage picture(path);
    if (picture.width() > kLargestPicture.width() || picture.height() > kLargestPicture.height()) {
        picture = picture.scaled(kLargestPicture, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    if (!picture.save(preparedPicturePath(), "BMP")) QFile::remove(preparedPicturePath());
}

}  // namespace veil
