// SPDX-License-Identifier: MIT
#include "hanfont/template.hpp"

#include <stdexcept>
#include <vector>

namespace hanfont {

namespace {

constexpr char Mark = '@';

// The line's condition word ("if KEY", "else", "endif") when the whole line
// is one, else empty.
std::string ConditionOf(const std::string& line)
{
    if (line.size() < 2 || line.front() != Mark || line.back() != Mark) {
        return "";
    }
    const std::string word = line.substr(1, line.size() - 2);
    return word.rfind("if ", 0) == 0 || word == "else" || word == "endif" ? word : "";
}

std::string FillLine(const std::string& line, const TemplateValues& values)
{
    std::string out;
    std::size_t at = 0;
    for (std::size_t open = line.find(Mark); open != std::string::npos; open = line.find(Mark, at)) {
        const std::size_t close = line.find(Mark, open + 1);
        if (close == std::string::npos) {
            throw std::logic_error("template: an unclosed key in: " + line);
        }
        const std::string key = line.substr(open + 1, close - open - 1);
        const auto value = values.text.find(key);
        if (value == values.text.end()) {
            throw std::logic_error("template: no value for " + key);
        }
        out += line.substr(at, open - at) + value->second;
        at = close + 1;
    }
    return out + line.substr(at);
}

} // namespace

std::string FillTemplate(const std::string& pattern, const TemplateValues& values)
{
    std::string out;
    std::vector<bool> kept {true}; // whether each open condition's lines are kept, the outermost first
    std::size_t start = 0;
    while (start < pattern.size()) {
        std::size_t end = pattern.find('\n', start);
        const bool newline = end != std::string::npos;
        end = newline ? end : pattern.size();
        const std::string line = pattern.substr(start, end - start);
        start = end + 1;
        const std::string condition = ConditionOf(line);
        if (condition.rfind("if ", 0) == 0) {
            kept.push_back(kept.back() && values.conditions.count(condition.substr(3)) != 0);
        } else if (condition == "else" || condition == "endif") {
            if (kept.size() < 2) {
                throw std::logic_error("template: @" + condition + "@ without @if@");
            }
            const bool outer = kept[kept.size() - 2];
            const bool inner = kept.back();
            kept.pop_back();
            if (condition == "else") {
                kept.push_back(outer && !inner);
            }
        } else if (kept.back()) {
            out += FillLine(line, values) + (newline ? "\n" : "");
        }
    }
    if (kept.size() != 1) {
        throw std::logic_error("template: an @if@ without @endif@");
    }
    return out;
}

} // namespace hanfont
