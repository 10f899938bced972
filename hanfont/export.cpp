// SPDX-License-Identifier: MIT
#include "hanfont/export.hpp"

#include <algorithm>

#include "hanfont/platform.hpp"

namespace hanfont {

std::string FamilyOf(const Request& request)
{
    if (!request.family.empty()) {
        return request.family;
    }
    const std::string file = request.font.substr(request.font.find_last_of(PathSeparators) + 1);
    const std::string name = file.substr(0, file.find('.'));
    std::string family;
    for (char ch : name) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            family += ch;
        }
    }
    return family.empty() ? "hanfont" : family;
}

ExportSet ExportGlyphs(const hangul::Typeface& typeface)
{
    ExportSet set;
    set.codePoints = typeface.CodePoints();
    const int first = typeface.WidthOf(set.codePoints.front());
    long total = 0;
    for (char32_t cp : set.codePoints) {
        const int width = typeface.WidthOf(cp);
        set.oneWidth = set.oneWidth && width == first;
        set.widest = std::max(set.widest, width);
        total += width;
    }
    const auto count = static_cast<long>(set.codePoints.size());
    set.averageTenths = static_cast<int>((total * 10 + count / 2) / count);
    return set;
}

} // namespace hanfont
