// SPDX-License-Identifier: MIT
// Auto's decimated cells: drawing cells as decimation does shares no more
// glyphs than merge's runs and brings no two cells with counters (ㅁ, ㅂ, ㅇ,
// ㅎ) close that merge keeps apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/legibility.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

namespace {

TEST(AutoCells, ShareNoMoreThanMergeAndKeepCountersApart)
{
    testsupport::ScratchDir dir;
    const std::string sample = dir.Path("sample.fnt");
    const std::string bold = dir.Path("bold.fnt");
    ASSERT_EQ(testsupport::RunProgram(testsupport::Glyrelay, {testsupport::Sample, sample}).status, 0);
    const auto bytes = hangul::EncodeCells(testsupport::Bold(hangul::LoadFont(sample, std::nullopt)));
    testsupport::WriteFile(bold, testsupport::Bytes(bytes.begin(), bytes.end()));

    // The jamo with counters, by index in the initial and in the final sets.
    const std::vector<int> initials = {7, 8, 12, 19};
    const std::vector<int> finals = {16, 17, 21, 27};
    bool decimatedSome = false;
    struct Case {
        std::string font;
        hangul::CellSize size;
    };
    for (const auto& [font, size] : {Case {sample, {10, 12}}, Case {bold, {12, 12}}}) {
        const hangul::Font source = hangul::LoadFont(font, std::nullopt);
        const std::string label = font + " " + hangul::SizeName(size);
        const std::string merged = dir.Path("merge.fnt");
        const std::string automatic = dir.Path("auto.fnt");
        ASSERT_EQ(testsupport::RunProgram(
                      testsupport::Hanfont, {"reduce", font, hangul::SizeName(size), "--method", "merge", "-o", merged})
                      .status,
            0)
            << label;
        const auto run = testsupport::RunProgram(
            testsupport::Hanfont, {"reduce", font, hangul::SizeName(size), "-o", automatic, "--report"});
        ASSERT_EQ(run.status, 0) << label << ": " << run.err;
        decimatedSome = decimatedSome || run.out.find("\ndecimated cells: ") != std::string::npos;
        const hangul::Font merge = hangul::LoadFont(merged, size);
        const hangul::Font reduced = hangul::LoadFont(automatic, size);
        EXPECT_LE(testsupport::SharedGlyphs(reduced), testsupport::SharedGlyphs(merge)) << label;

        const auto check = [&](const hangul::SetGroup& group, const std::vector<int>& jamo) {
            for (int set = 0; set < group.sets; ++set) {
                const int base = hangul::FirstCellOfSet(group, set);
                for (std::size_t i = 0; i < jamo.size(); ++i) {
                    for (std::size_t j = i + 1; j < jamo.size(); ++j) {
                        const auto a = static_cast<std::size_t>(base + jamo[i]);
                        const auto b = static_cast<std::size_t>(base + jamo[j]);
                        const bool clear
                            = hangul::ShapeDistance(source.cells[a], source.cells[b]) >= hangul::ClearlyApart;
                        if (clear && hangul::ShapeDistance(merge.cells[a], merge.cells[b]) > hangul::CloseShapes) {
                            EXPECT_GT(hangul::ShapeDistance(reduced.cells[a], reduced.cells[b]), hangul::CloseShapes)
                                << label << ": cells " << a << " and " << b;
                        }
                    }
                }
            }
        };
        check(hangul::InitialGroup, initials);
        check(hangul::FinalGroup, finals);
    }
    // Else the test would not try the decimated cells at all.
    EXPECT_TRUE(decimatedSome);
}

} // namespace
