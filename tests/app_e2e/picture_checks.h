#pragma once
// Reading the demo's screenshots back: the picture of a PNG file, how much it varies (a frame
// of one colour, nothing drawn or only the clear, has no spread), and how much of its middle
// is the felt's green.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "render/image.h"

namespace sicbo::e2e {

inline render::Image ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return render::Image::Decode(bytes.data(), bytes.size());
}

inline float Luma(const render::Rgba& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

struct PictureSpread {
    size_t colours = 0;   // distinct colours (5 bits a channel) on a 3-pixel grid
    double spread = 0.0;  // standard deviation of the luma
};

inline PictureSpread SpreadOf(const render::Image& img) {
    std::set<uint32_t> colours;
    double sum = 0, sumSq = 0;
    int n = 0;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) {
            const render::Rgba c = img.At(x, y);
            colours.insert(static_cast<uint32_t>(c.r * 31) << 10 | static_cast<uint32_t>(c.g * 31) << 5 |
                           static_cast<uint32_t>(c.b * 31));
            const double l = Luma(c);
            sum += l;
            sumSq += l * l;
            ++n;
        }
    const double mean = n ? sum / n : 0.0;
    return {colours.size(), n ? std::sqrt(std::max(0.0, sumSq / n - mean * mean)) : 0.0};
}

// Share of the middle half (both ways) of the picture that is the felt's green.
inline double FeltGreenShare(const render::Image& img) {
    int green = 0, other = 0;
    for (int y = img.height() / 4; y < img.height() * 3 / 4; y += 2)
        for (int x = img.width() / 4; x < img.width() * 3 / 4; x += 2) {
            const render::Rgba c = img.At(x, y);
            if (c.g > c.r + 0.12f && c.g > c.b + 0.08f)
                ++green;
            else
                ++other;
        }
    return green + other ? static_cast<double>(green) / (green + other) : 0.0;
}

}  // namespace sicbo::e2e
