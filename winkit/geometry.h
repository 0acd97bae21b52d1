// Positions and sizes, in pixels.
#pragma once

namespace winkit {

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr int bottom() const { return top + height; }
};

constexpr Rect centred(Size size, Size area) {
    return {area.width / 2 - size.width / 2, area.height / 2 - size.height / 2, size.width, size.height};
}

}  // namespace winkit
