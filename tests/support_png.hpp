// SPDX-License-Identifier: MIT
// PNG files the tests read back, as libpng decodes them.
#ifndef TESTS_SUPPORT_PNG_HPP
#define TESTS_SUPPORT_PNG_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A PNG as 8-bit gray, rows top to bottom.
struct GrayPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

// Adds a test failure, and gives an empty picture, when path is no PNG.
GrayPicture ReadGray(const std::string& path);

} // namespace testsupport

#endif
