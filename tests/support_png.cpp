// SPDX-License-Identifier: MIT
#include "support_png.hpp"

#include <gtest/gtest.h>
#include <png.h>

namespace testsupport {

GrayPicture ReadGray(const std::string& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    GrayPicture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_GRAY;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << image.message;
        return GrayPicture {};
    }
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

} // namespace testsupport
