// Fonts of the 8 x 4 x 4 family. For now only the failure every reader of
// the library throws; the font formats follow.
#ifndef HANGUL_FONT_HPP
#define HANGUL_FONT_HPP

#include <stdexcept>
#include <string>

namespace hangul {

// What went wrong, and the file it concerns (may be empty).
class Failure : public std::runtime_error {
public:
    Failure(const std::string& what, std::string file)
        : std::runtime_error(what)
        , file_(std::move(file))
    {
    }
    const std::string& File() const { return file_; }

private:
    std::string file_;
};

} // namespace hangul

#endif
