// SPDX-License-Identifier: MIT
// The templates the generated files are filled in from: keys replaced once,
// conditions keeping or dropping whole lines, faults of a template refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "hanfont/template.hpp"

namespace {

using hanfont::FillTemplate;
using hanfont::TemplateValues;

TEST(Template, FillsKeysAndKeepsTheLinesWhoseConditionHolds)
{
    const TemplateValues values {{{"NAME", "han"}, {"W", "10"}, {"AT", "@W@"}}, {"LATIN"}};
    struct Case {
        std::string pattern;
        std::string filled;
    };
    const std::vector<Case> cases {
        {"int @NAME@_glyph;\n", "int han_glyph;\n"}, {"@W@x@W@", "10x10"}, // no newline at the end stays so
        {"@AT@\n", "@W@\n"}, // a value is never read for keys
        {"a\n@if LATIN@\nb\n@else@\nc\n@endif@\nd\n", "a\nb\nd\n"},
        {"a\n@if SPACE@\nb\n@else@\nc\n@endif@\nd\n", "a\nc\nd\n"},
        {"@if SPACE@\n@if LATIN@\nb\n@endif@\n@else@\nc @NAME@\n@endif@\n", "c han\n"}, // nested
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillTemplate(c.pattern, values), c.filled) << c.pattern;
    }
}

TEST(Template, RefusesAKeyWithoutAValueAndConditionsThatDoNotClose)
{
    const TemplateValues values {{{"NAME", "han"}}, {}};
    for (const char* pattern : {"@WIDTH@\n", "a @NAME\n", "@if LATIN@\na\n", "a\n@endif@\n", "@else@\n",
             "@if LATIN@\n@MISSING@\n@endif@\n@MISSING@\n",
             "x @if LATIN@ y\n"}) { // only a whole line is a condition; elsewhere it is a key
        EXPECT_THROW(FillTemplate(pattern, values), std::logic_error) << pattern;
    }
}

} // namespace
