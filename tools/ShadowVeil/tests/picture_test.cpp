#include "tools/ShadowVeil/picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <tuple>

namespace veil {
namespace {

TEST(OverlayPicture, IsPlacedByItsZoomMode) {
    const std::tuple<QSize, int, QRect> cases[] = {
        {{1000, 500}, 0, {460, 290, 1000, 500}}, {{1923, 1083}, 0, {-1, -1, 1923, 1083}},
        {{1000, 500}, 1, {0, 0, 1920, 1080}},    {{1000, 500}, -7, {0, 0, 1920, 1080}},
        {{1000, 500}, 2, {0, 60, 1920, 960}},    {{500, 1000}, 2, {690, 0, 540, 1080}},
        {{1000, 500}, 3, {-120, 0, 2160, 1080}}, {{500, 1000}, 3, {0, -1380, 1920, 3840}},
    };
    for (const auto& [picture, mode, place] : cases) {
        EXPECT_TRUE(placePicture(picture, {1920, 1080}, ZoomMode{mode}) == place) << picture.width() << " in " << mode;
    }
}

TEST(OverlayPicture, IsReducedButNeverEnlarged) {
    const QString source = preparedPicturePath() + ".png";
    const std::pair<QSize, QSize> cases[] = {
        {{3840, 2160}, {1920, 1080}}, {{1000, 3000}, {360, 1080}}, {{5000, 1}, {1920, 1}}, {{640, 480}, {640, 480}}};
    for (const auto& [size, prepared] : cases) {
        QImage picture(size, QImage::Format_Grayscale8);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(source));
        preparePicture(source);
        EXPECT_TRUE(QImage(preparedPicturePath()).size() == prepared) << size.width();
    }
}

}  // namespace
}  // namespace veil
