#pragma once
// Reading a rendered frame for checks with a tolerance: colours in regions,
// the share of a region near a colour, pixels that stand out from a colour.
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
inline std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A region in pixels: x0 <= x < x1, y0 <= y < y1.
struct Region {
    int x0, y0, x1, y1;
};

class Picture {
public:
    Picture() = default;
    Picture(int width, int height, std::vector<std::uint8_t> rgba) : w(width), h(height), px(std::move(rgba)) {}
    // Reads a PNG file; an empty picture (with a test failure) when it cannot.
    static Picture load(const std::filesystem::path& file) {
        std::string error;
        std::shared_ptr<engine::Sprite> s = engine::loadSprite(file.parent_path(), file.filename().string(), &error);
        if (!s) {
            ADD_FAILURE() << error;
            return {};
        }
        return Picture(s->width, s->height, s->pixels);
    }

    int width() const { return w; }
    int height() const { return h; }
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4u;
        return {px[i], px[i + 1], px[i + 2]};
    }
    Rgb average(Region r) const {
        long sr = 0, sg = 0, sb = 0, n = 0;
        each(r, [&](Rgb c) {
            sr += c.r;
            sg += c.g;
            sb += c.b;
            ++n;
        });
        if (n == 0) return {};
        return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)};
    }
    // The share (0..1) of the region's pixels within `tolerance` of `c` in every channel.
    double shareNear(Region r, Rgb c, int tolerance) const {
        long near = 0, n = 0;
        each(r, [&](Rgb p) {
            ++n;
            if (close(p, c, tolerance)) ++near;
        });
        return n ? static_cast<double>(near) / static_cast<double>(n) : 0.0;
    }
    // Pixels of the region farther than `tolerance` from `c` in some channel.
    long countAway(Region r, Rgb c, int tolerance) const {
        long away = 0;
        each(r, [&](Rgb p) { away += close(p, c, tolerance) ? 0 : 1; });
        return away;
    }
    static bool close(Rgb a, Rgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb of(float r, float g, float b) {
        auto c = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
        return {c(r), c(g), c(b)};
    }

private:
    template <class F>
    void each(Region r, F&& f) const {
        for (int y = std::max(r.y0, 0); y < std::min(r.y1, h); ++y)
            for (int x = std::max(r.x0, 0); x < std::min(r.x1, w); ++x) f(at(x, y));
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
};

}  // namespace test
