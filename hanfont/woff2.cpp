// SPDX-License-Identifier: MIT
// woff2: the TrueType font compressed for the web.
#include "hanfont/woff2.hpp"

#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/ttf.hpp"
#include "hangul/font.hpp"

#ifdef HANFONT_WOFF2
#include <woff2/encode.h>
#endif

namespace hanfont {

#ifdef HANFONT_WOFF2
// Brotli's quality 10 compresses these fonts as well as 11 (the encoder's
// default) in a third of the time.
constexpr int BrotliQuality = 10;
#endif

std::vector<unsigned char> Woff2Of(const std::vector<unsigned char>& sfnt)
{
#ifdef HANFONT_WOFF2
    std::size_t size = woff2::MaxWOFF2CompressedSize(sfnt.data(), sfnt.size());
    std::vector<unsigned char> compressed(size);
    woff2::WOFF2Params params;
    params.brotli_quality = BrotliQuality;
    if (!woff2::ConvertTTFToWOFF2(sfnt.data(), sfnt.size(), compressed.data(), &size, params)) {
        throw hangul::Failure("the WOFF2 encoder refused the font", "");
    }
    compressed.resize(size);
    return compressed;
#else
    (void)sfnt;
    throw hangul::Failure("this build of hanfont has no WOFF2 encoder (it is built without libwoff2)", "");
#endif
}

void RunWoff2(const Request& request)
{
    const hangul::Typeface typeface = LoadTypeface(request);
    WriteOutput(request.output, "WOFF2 font", Woff2Of(TrueTypeFont(typeface, FamilyOf(request), request.copyright)));
}

} // namespace hanfont
