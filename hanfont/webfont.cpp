// SPDX-License-Identifier: MIT
// webfont: a folder that puts the font on a web page: the WOFF2 and the
// TrueType font, a style sheet that loads them and a specimen page.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/ttf.hpp"
#include "hanfont/woff2.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

constexpr char StyleSheet[] = "font.css";
constexpr char Specimen[] = "index.html";
constexpr char Pangram[] = "키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다";
constexpr int SyllablesPerLine = 28 * 21; // one initial consonant each

// The family's letters and digits, for the font files' names.
std::string FileBaseOf(const std::string& family)
{
    std::string base;
    for (char ch : family) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            base += ch;
        }
    }
    return base.empty() ? "hanfont" : base;
}

std::string EscapedHtml(const std::string& text)
{
    std::string escaped;
    for (char ch : text) {
        switch (ch) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

// A CSS string's content: the family holds no '"', but may hold '\'.
std::string EscapedCss(const std::string& text)
{
    std::string escaped;
    for (char ch : text) {
        escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    }
    return escaped;
}

std::string Css(const std::string& family, const std::string& base)
{
    return "@font-face {\n  font-family: \"" + EscapedCss(family) + "\";\n  src: url(\"" + base
        + ".woff2\") format(\"woff2\"),\n       url(\"" + base
        + ".ttf\") format(\"truetype\");\n  font-display: swap;\n}\n";
}

std::string Range(char32_t first, char32_t last)
{
    std::string text;
    for (char32_t cp = first; cp <= last; ++cp) {
        text += hangul::EncodeUtf8(cp);
    }
    return text;
}

std::string Html(const std::string& family, const std::string& copyright, int height)
{
    const std::string size = std::to_string(height) + "px";
    const std::string twice = std::to_string(2 * height) + "px";
    const std::string name = EscapedHtml(family);
    std::string syllables;
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; cp += SyllablesPerLine) {
        syllables += Range(cp, cp + SyllablesPerLine - 1) + "<br>\n";
    }
    const std::string consonants = Range(hangul::FirstCompatibilityJamo, hangul::FirstCompatibilityVowel - 1);
    const std::string vowels = Range(hangul::FirstCompatibilityVowel, hangul::LastCompatibilityJamo);
    auto both = [&](const std::string& what, const std::string& body) {
        return "<h2>" + what + "</h2>\n<div class=\"pixels\">" + body + "</div>\n<div class=\"pixels twice\">" + body
            + "</div>\n";
    };
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name
        + "</title>\n<link rel=\"stylesheet\" href=\"" + StyleSheet
        + "\">\n<style>\n"
          "body { margin: 16px; color: #000; background: #fff; font-family: sans-serif; }\n"
          "/* Whole pixels: the font's own size and twice it, no smoothing, no synthesis. */\n"
          ".pixels { font-family: \""
        + EscapedCss(family) + "\"; font-size: " + size + "; line-height: " + size
        + "; letter-spacing: 0; word-break: break-all; font-kerning: none; font-synthesis: none;\n"
          "  text-rendering: optimizeSpeed; -webkit-font-smoothing: none; -moz-osx-font-smoothing: grayscale;\n"
          "  font-smooth: never; image-rendering: pixelated; margin: 0 0 "
        + size + "; }\n.twice { font-size: " + twice + "; line-height: " + twice
        + "; }\n</style>\n</head>\n<body>\n<h1>" + name + "</h1>\n<p>"
        + (copyright.empty() ? std::string("No licence notice was given for this font.") : EscapedHtml(copyright))
        + "</p>\n<h2>Pangram</h2>\n<p class=\"pixels\" id=\"pangram\">" + Pangram + "</p>\n<p class=\"pixels twice\">"
        + Pangram + "</p>\n" + both("Jamo", consonants + "<br>\n" + vowels)
        + both("All 11,172 syllables", "\n" + syllables) + "</body>\n</html>\n";
}

} // namespace

void RunWebfont(const Request& request)
{
    const hangul::Typeface typeface = LoadTypeface(request);
    const std::string family = FamilyOf(request);
    const std::string base = FileBaseOf(family);
    const std::vector<unsigned char> ttf = TrueTypeFont(typeface, family, request.copyright);
    const std::vector<std::pair<std::string, std::string>> files = {
        {base + ".woff2", [&] {
             const std::vector<unsigned char> woff2 = Woff2Of(ttf);
             return std::string(woff2.begin(), woff2.end());
         }()},
        {base + ".ttf", std::string(ttf.begin(), ttf.end())},
        {StyleSheet, Css(family, base)},
        {Specimen, Html(family, request.copyright, typeface.Size().height)},
    };
    std::error_code error;
    std::filesystem::create_directory(request.output, error);
    if (error) {
        throw hangul::Failure("cannot create the web font folder (" + error.message() + ")", request.output);
    }
    const std::string folder = request.output + "/";
    std::vector<std::string> outputs;
    for (const auto& file : files) {
        outputs.push_back(folder + file.first);
    }
    RefuseOutputsOverInputs(request.inputs, outputs);
    for (const auto& [name, bytes] : files) {
        WriteOutput(folder + name, "web font file", bytes);
    }
}

} // namespace hanfont
