// SPDX-License-Identifier: MIT
#include "hanfont/load.hpp"

#include "hangul/fontfile.hpp"

namespace hanfont {

hangul::Typeface LoadTypeface(const Request& request)
{
    hangul::Typeface typeface(hangul::LoadFont(request.font, request.size));
    if (!request.latin.empty()) {
        // Only the glyphs taken are kept, so a font as large as all of Unifont reads quickly.
        const hangul::CodeRange latin {hangul::FirstLatin, hangul::LastLatin};
        const hangul::FaceChoice choice {request.face.value_or(0), request.pixelSize};
        typeface.AddLatin(hangul::ReadFontFile(request.latin, latin, choice, typeface.Size().height), request.latin);
    }
    return typeface;
}

} // namespace hanfont
