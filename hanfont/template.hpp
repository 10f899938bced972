// SPDX-License-Identifier: MIT
// The generated files' templates (hanfont/templates/*.in, embedded at build
// time) filled in: @KEY@ by a value, and lines between "@if KEY@", "@else@"
// and "@endif@" kept or dropped by a condition.
#ifndef HANFONT_TEMPLATE_HPP
#define HANFONT_TEMPLATE_HPP

#include <map>
#include <set>
#include <string>

namespace hanfont {

struct TemplateValues {
    std::map<std::string, std::string> text;
    std::set<std::string> conditions; // the conditions that hold
};

// The template filled in. Values are put in as they are, never read again
// for keys. Throws std::logic_error on a key without a value or an unclosed
// condition: a fault of the template, not of the input.
std::string FillTemplate(const std::string& pattern, const TemplateValues& values);

} // namespace hanfont

#endif
