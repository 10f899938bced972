// SPDX-License-Identifier: MIT
// The derivation. A syllable pixel is the OR of the same pixel of its two or
// three cells, so every pixel of a cell is chosen on its own: it is set when
// that wrongs fewer of the syllables using the cell than leaving it clear
// does, given their other cells. The vowels go first, as they are seen
// beside the most different initials, and the passes repeat until nothing
// changes; every change lowers the number of wrong pixels, so it ends.
// A font that cells compose exactly is given such cells. Otherwise the
// cells are then kept to their own jamo: a pixel that only another jamo of
// the syllable draws there is taken out of the cell and may not come back,
// and the passes run again.
#include "hangul/derive.hpp"

#include <algorithm>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/pixelsearch.hpp"
#include "hangul/placement.hpp"

namespace hangul {

namespace {

constexpr int MaxPasses = 100;
constexpr int MaxCleanings = 8;
constexpr double ConsensusShare = 0.9;

// The group, set and jamo of a cell.
struct CellPlace {
    const SetGroup* group;
    int set;
    int jamo;
};

CellPlace PlaceOf(int cell)
{
    for (const SetGroup& group : Groups) {
        const int inGroup = cell - group.firstCell;
        if (inGroup >= 0 && inGroup < group.sets * group.cellsPerSet) {
            return {&group, inGroup / group.cellsPerSet, inGroup % group.cellsPerSet};
        }
    }
    return {nullptr, 0, 0};
}

int CellAt(const SetGroup& group, int set, int jamo) { return FirstCellOfSet(group, set) + jamo; }

// For each set, the sets whose shapes come nearest it, nearest first: the
// same vowel shape with or without a final, then the same height.
constexpr std::array<std::array<int, 7>, 8> NearestInitialSets {
    {{5, 1, 2, 3, 4, 6, 7}, {2, 6, 3, 4, 0, 5, 7}, {1, 6, 4, 3, 0, 5, 7}, {4, 7, 1, 2, 0, 5, 6}, {3, 7, 2, 1, 0, 5, 6},
        {0, 6, 7, 1, 2, 3, 4}, {1, 2, 7, 5, 3, 4, 0}, {3, 4, 6, 5, 1, 2, 0}}};
constexpr std::array<std::array<int, 3>, 4> NearestVowelSets {{{1, 2, 3}, {0, 3, 2}, {3, 0, 1}, {2, 1, 0}}};
constexpr std::array<std::array<int, 3>, 4> NearestFinalSets {{{1, 2, 3}, {0, 2, 3}, {1, 0, 3}, {1, 0, 2}}};

template <std::size_t N> std::vector<int> AsVector(const std::array<int, N>& sets)
{
    return std::vector<int>(sets.begin(), sets.end());
}

std::vector<int> NearestSets(const SetGroup& group, int set)
{
    if (&group == &Groups[0]) {
        return AsVector(NearestInitialSets[static_cast<std::size_t>(set)]);
    }
    if (&group == &Groups[1]) {
        return AsVector(NearestVowelSets[static_cast<std::size_t>(set)]);
    }
    return AsVector(NearestFinalSets[static_cast<std::size_t>(set)]);
}

// Per pixel, over the users of a cell, by their weights: ink the other
// cells give, and ink the syllable has that they do not give.
struct Votes {
    std::array<long long, Pixels> given {};
    std::array<long long, Pixels> wanted {};
    PixelWords anyWanted {};
    long long users = 0;
};

class Deriver {
public:
    Deriver(const std::vector<SourceSyllable>& syllables, const std::function<void()>& progress)
        : syllables_(syllables)
        , progress_(progress)
        , users_(CellCount)
        , partners_(CellCount)
        , cells_(CellCount)
        , forbidden_(CellCount)
        , stale_(CellCount, true)
    {
        for (std::size_t i = 0; i < syllables.size(); ++i) {
            for (int cell : syllables[i].cells) {
                if (cell < 0) {
                    continue;
                }
                users_[static_cast<std::size_t>(cell)].push_back(static_cast<int>(i));
                for (int other : syllables[i].cells) {
                    if (other >= 0 && other != cell) {
                        partners_[static_cast<std::size_t>(cell)].push_back(other);
                    }
                }
            }
        }
        for (auto& partners : partners_) {
            std::sort(partners.begin(), partners.end());
            partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        }
    }

    void Run(DeriveReport& report)
    {
        Pass({VowelGroup}, Consensus);
        // Vowel sets 0 and 2 follow only ㄱ and ㅋ, which share their
        // strokes with every vowel there: the votes cannot tell the initial
        // from the vowel and give both to the vowel. Start those vowels as
        // the same vowel after the other initials, then let the initials
        // take the rest.
        for (int set : {0, 2}) {
            for (int v = 1; v <= Vowels; ++v) {
                const int cell = CellAt(VowelGroup, set, v);
                if (!users_[cell].empty()) {
                    Set(cell, cells_[CellAt(VowelGroup, set + 1, v)]);
                }
            }
        }
        Pass({InitialGroup, FinalGroup}, Consensus);
        Settle();
        // A font that some cells compose exactly (one this project composed)
        // gets such cells back, as drawn, without cleaning.
        if (Wrong() > 0) {
            const std::vector<PixelWords> guide = cells_;
            if (StartFromCommonInk()) {
                // Of each pixel the other cells give every user, keep the
                // cell that the passes above would have given it.
                for (const SetGroup& group : Groups) {
                    for (int c = group.firstCell; c < group.firstCell + group.sets * group.cellsPerSet; ++c) {
                        PixelWords strange = cells_[c];
                        for (int w = 0; w < Words; ++w) {
                            strange[w] &= ~guide[c][w];
                        }
                        ClearWhereGiven(c, strange);
                    }
                }
                Settle();
            }
        }
        if (Wrong() > 0) {
            Search();
        }
        Clean();
        for (const PixelWords& foreign : Foreign()) {
            report.foreignPixels += Count(foreign);
        }
        for (const PixelWords& cell : cells_) {
            report.cellInk += Count(cell);
        }
        report.borrowedCells = Borrow();
    }

    const std::vector<PixelWords>& Cells() const { return cells_; }

private:
    static bool Consensus(const Votes& votes, int bit)
    {
        return static_cast<double>(votes.wanted[bit]) >= ConsensusShare * static_cast<double>(votes.users);
    }
    // Set wrongs those users that have no ink there and get none from
    // their other cells: users - given - wanted of them.
    static bool Best(const Votes& votes, int bit) { return 2 * votes.wanted[bit] + votes.given[bit] > votes.users; }

    void Set(int cell, const PixelWords& glyph)
    {
        if (glyph == cells_[cell]) {
            return;
        }
        cells_[cell] = glyph;
        for (int partner : partners_[cell]) {
            stale_[partner] = true;
        }
    }

    // Counts the votes of a cell's users. Only pixels some user wants can
    // be chosen, so the given ink is counted at those alone.
    void Tally(int cell, Votes& votes)
    {
        votes = Votes {};
        long long* const wantedVotes = votes.wanted.data();
        long long* const givenVotes = votes.given.data();
        const std::vector<int>& users = users_[cell];
        given_.resize(users.size());
        for (std::size_t u = 0; u < users.size(); ++u) {
            const SourceSyllable& syllable = syllables_[users[u]];
            PixelWords& given = given_[u];
            given = PixelWords {};
            for (int other : syllable.cells) {
                if (other >= 0 && other != cell) {
                    given |= cells_[other];
                }
            }
            for (int w = 0; w < Words; ++w) {
                std::uint64_t wanted = syllable.target[w] & ~given[w];
                votes.anyWanted[w] |= wanted;
                for (; wanted != 0; wanted &= wanted - 1) {
                    wantedVotes[w * WordBits + __builtin_ctzll(wanted)] += syllable.weight;
                }
            }
            votes.users += syllable.weight;
        }
        for (std::size_t u = 0; u < users.size(); ++u) {
            const long long weight = syllables_[users[u]].weight;
            for (int w = 0; w < Words; ++w) {
                for (std::uint64_t bits = given_[u][w] & votes.anyWanted[w]; bits != 0; bits &= bits - 1) {
                    givenVotes[w * WordBits + __builtin_ctzll(bits)] += weight;
                }
            }
        }
    }

    // Chooses every used, stale cell of the groups in order; returns whether
    // any changed. Only pixels some user wants can be chosen.
    bool Pass(std::initializer_list<SetGroup> groups, bool (*choose)(const Votes&, int))
    {
        bool changed = false;
        Votes votes;
        for (const SetGroup& group : groups) {
            for (int cell = group.firstCell; cell < group.firstCell + group.sets * group.cellsPerSet; ++cell) {
                if (users_[cell].empty() || !stale_[cell]) {
                    continue;
                }
                stale_[cell] = false;
                Tally(cell, votes);
                PixelWords chosen {};
                for (int w = 0; w < Words; ++w) {
                    ForEachBit(votes.anyWanted[w] & ~forbidden_[cell][w], w, [&](int bit) {
                        if (choose(votes, bit)) {
                            chosen[bit / WordBits] |= std::uint64_t {1} << (bit % WordBits);
                        }
                    });
                }
                changed = changed || chosen != cells_[cell];
                Set(cell, chosen);
            }
        }
        if (progress_) {
            progress_();
        }
        return changed;
    }

    // Keeps the cells to their own jamo: foreign pixels are taken out and
    // may not come back, and the passes run again.
    void Clean()
    {
        for (int round = 0; round < MaxCleanings && Wrong() > 0; ++round) {
            const std::vector<PixelWords> foreign = Foreign();
            bool any = false;
            for (int c = 0; c < CellCount; ++c) {
                if (!Empty(foreign[c])) {
                    any = true;
                    for (int w = 0; w < Words; ++w) {
                        forbidden_[c][w] |= foreign[c][w];
                    }
                    PixelWords kept = cells_[c];
                    for (int w = 0; w < Words; ++w) {
                        kept[w] &= ~forbidden_[c][w];
                    }
                    Set(c, kept);
                    stale_[c] = true;
                }
            }
            if (!any) {
                break;
            }
            Settle();
        }
    }

    // The randomised search over every pixel position, then the passes.
    void Search()
    {
        SearchPixels(syllables_, users_, forbidden_, cells_);
        std::fill(stale_.begin(), stale_.end(), true);
        Settle();
    }

    void Settle()
    {
        for (int i = 0; i < MaxPasses && Pass({VowelGroup, InitialGroup, FinalGroup}, Best); ++i) { }
    }

    // Gives every used cell the ink all its users have. When the syllables
    // were composed from some cells, each of those is part of this, and so
    // these compose every syllable exactly; the passes that follow then
    // only take out pixels the other cells give. Returns whether exact;
    // the cells are kept as they were when not.
    bool StartFromCommonInk()
    {
        const std::vector<PixelWords> kept = cells_;
        for (int c = 0; c < CellCount; ++c) {
            PixelWords common {};
            if (!users_[c].empty()) {
                common = syllables_[users_[c][0]].target;
            }
            for (int user : users_[c]) {
                for (int w = 0; w < Words; ++w) {
                    common[w] &= syllables_[user].target[w];
                }
            }
            Set(c, common);
        }
        if (Wrong() == 0) {
            return true;
        }
        for (int c = 0; c < CellCount; ++c) {
            Set(c, kept[c]);
        }
        return false;
    }

    // Takes out of a cell those pixels of mask that the other cells give
    // every user of it, which changes no syllable.
    void ClearWhereGiven(int cell, const PixelWords& mask)
    {
        PixelWords given = mask;
        for (int user : users_[cell]) {
            PixelWords others {};
            for (int other : syllables_[user].cells) {
                if (other >= 0 && other != cell) {
                    others |= cells_[other];
                }
            }
            for (int w = 0; w < Words; ++w) {
                given[w] &= others[w];
            }
        }
        PixelWords kept = cells_[cell];
        for (int w = 0; w < Words; ++w) {
            kept[w] &= ~given[w];
        }
        Set(cell, kept);
    }

    long Wrong() const
    {
        long wrong = 0;
        for (const SourceSyllable& syllable : syllables_) {
            PixelWords composed {};
            for (int cell : syllable.cells) {
                if (cell >= 0) {
                    composed |= cells_[cell];
                }
            }
            for (int w = 0; w < Words; ++w) {
                wrong += __builtin_popcountll(composed[w] ^ syllable.target[w]);
            }
        }
        return wrong;
    }

    // Per cell, its ink pixels that belong to another jamo: specks (pieces
    // of a few pixels) that no other set of the jamo has ink at or next to,
    // which are strokes of the other cells that composed a few syllables
    // better; and in the vowels after ㄱ and ㅋ (sets 0 and 2), which are
    // seen beside those two initials only, so that any stroke the two share
    // could sit in either cell, the pixels that the same vowel after the
    // other initials (sets 1 and 3) has neither there nor next to it.
    std::vector<PixelWords> Foreign() const
    {
        std::vector<PixelWords> grown(CellCount);
        for (int c = 0; c < CellCount; ++c) {
            grown[c] = Grown(cells_[c]);
        }
        std::vector<PixelWords> foreign(CellCount);
        for (int c = 0; c < CellCount; ++c) {
            const CellPlace place = PlaceOf(c);
            PixelWords otherSets {};
            for (int set = 0; set < place.group->sets; ++set) {
                if (set != place.set) {
                    otherSets |= grown[CellAt(*place.group, set, place.jamo)];
                }
            }
            const PixelWords specks = Specks(cells_[c]);
            for (int w = 0; w < Words; ++w) {
                foreign[c][w] = specks[w] & ~otherSets[w];
            }
        }
        for (int c = FinalGroup.firstCell; c < FinalGroup.firstCell + FinalGroup.sets * FinalGroup.cellsPerSet; ++c) {
            foreign[c] |= Doubled(c, grown);
        }
        for (int set : {0, 2}) {
            for (int v = 1; v <= Vowels; ++v) {
                const int cell = CellAt(VowelGroup, set, v);
                const int model = CellAt(VowelGroup, set + 1, v);
                if (users_[model].empty()) {
                    continue;
                }
                PixelWords body = cells_[model];
                const PixelWords specks = Specks(body);
                for (int w = 0; w < Words; ++w) {
                    body[w] &= ~specks[w];
                }
                const PixelWords allowed = Grown(body);
                for (int w = 0; w < Words; ++w) {
                    foreign[cell][w] |= cells_[cell][w] & ~allowed[w];
                }
            }
        }
        return foreign;
    }

    // The pieces (larger than specks) of a final cell of several that, for
    // most of the weight of its users, the other cells draw there already
    // or one row or column off, where some other set of the jamo has no ink
    // at or next to them: a stroke of the vowel drawn twice (ㅜ's bar over
    // ㄴ, which the pixel count alone prefers to one bar a row off).
    PixelWords Doubled(int cell, const std::vector<PixelWords>& grown) const
    {
        PixelWords doubled {};
        const std::vector<PixelWords> pieces = Pieces(cells_[cell]);
        if (pieces.size() < 2) {
            return doubled;
        }
        std::vector<PixelWords> given;
        long long total = 0;
        for (int user : users_[cell]) {
            PixelWords others {};
            for (int other : syllables_[user].cells) {
                if (other >= 0 && other != cell) {
                    others |= cells_[other];
                }
            }
            given.push_back(others);
            total += syllables_[user].weight;
        }
        const auto inside = [](const PixelWords& piece, const PixelWords& ink) {
            for (int w = 0; w < Words; ++w) {
                if ((piece[w] & ~ink[w]) != 0) {
                    return false;
                }
            }
            return true;
        };
        for (const PixelWords& piece : pieces) {
            if (static_cast<std::size_t>(Count(piece)) <= MaxSpeck) {
                continue; // specks are judged on their own
            }
            const Rows rows = ToRows(piece);
            Rows up {};
            Rows down {};
            Rows left {};
            Rows right {};
            for (int r = 0; r < CellSide; ++r) {
                up[r] = r + 1 < CellSide ? rows[r + 1] : 0;
                down[r] = r > 0 ? rows[r - 1] : 0;
                left[r] = static_cast<std::uint16_t>(rows[r] << 1);
                right[r] = static_cast<std::uint16_t>(rows[r] >> 1);
            }
            const std::array<PixelWords, 5> places {
                piece, ToPixelWords(up), ToPixelWords(down), ToPixelWords(left), ToPixelWords(right)};
            long long drawn = 0;
            for (std::size_t u = 0; u < given.size(); ++u) {
                const bool again = std::any_of(
                    places.begin(), places.end(), [&](const PixelWords& place) { return inside(place, given[u]); });
                drawn += again ? syllables_[users_[cell][u]].weight : 0;
            }
            if (2 * drawn > total) {
                doubled |= piece;
            }
        }
        const CellPlace place = PlaceOf(cell);
        PixelWords everySet = doubled;
        for (int set = 0; set < place.group->sets; ++set) {
            const int other = CellAt(*place.group, set, place.jamo);
            if (set != place.set && !users_[other].empty()) {
                for (int w = 0; w < Words; ++w) {
                    everySet[w] &= grown[other][w];
                }
            }
        }
        for (int w = 0; w < Words; ++w) {
            doubled[w] &= ~everySet[w];
        }
        return doubled;
    }

    // Gives each cell no syllable uses the glyph of the nearest set of the
    // same jamo that one uses; returns how many.
    int Borrow()
    {
        int borrowed = 0;
        for (int c = 0; c < CellCount; ++c) {
            const CellPlace place = PlaceOf(c);
            if (!users_[c].empty() || place.jamo == 0) {
                continue;
            }
            for (int set : NearestSets(*place.group, place.set)) {
                const int from = CellAt(*place.group, set, place.jamo);
                if (!users_[from].empty()) {
                    cells_[c] = cells_[from];
                    ++borrowed;
                    break;
                }
            }
        }
        return borrowed;
    }

    const std::vector<SourceSyllable>& syllables_;
    const std::function<void()>& progress_;
    std::vector<std::vector<int>> users_;
    std::vector<std::vector<int>> partners_;
    std::vector<PixelWords> cells_;
    std::vector<PixelWords> forbidden_;
    std::vector<bool> stale_;
    std::vector<PixelWords> given_; // by the other cells, to each user of a cell
};

} // namespace

DerivedFont Derive(const BitmapFont& font, const std::string& file, const SyllableWeights& weights,
    const std::function<void()>& progress)
{
    Placement placement {};
    std::vector<SourceSyllable> syllables = PlaceSyllables(font, file, placement);
    std::vector<char32_t> codePoints;
    for (const BitmapGlyph& glyph : font.glyphs) {
        if (glyph.codePoint >= FirstSyllable && glyph.codePoint <= LastSyllable) {
            codePoints.push_back(glyph.codePoint);
        }
    }
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        syllables[i].weight = weights[codePoints[i] - FirstSyllable];
    }
    DerivedFont derived;
    derived.font.size = {placement.width, placement.height};
    Deriver deriver(syllables, progress);
    deriver.Run(derived.report);
    const std::vector<PixelWords>& cells = deriver.Cells();
    for (int c = 0; c < CellCount; ++c) {
        derived.font.cells[c] = ToRows(cells[c]);
    }
    const std::vector<bool> common = KsX1001Syllables();
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const SourceSyllable& syllable = syllables[i];
        PixelWords composed {};
        for (int cell : syllable.cells) {
            if (cell >= 0) {
                composed |= cells[cell];
            }
        }
        int wrong = 0;
        for (int w = 0; w < Words; ++w) {
            wrong += __builtin_popcountll(composed[w] ^ syllable.target[w]);
        }
        const int ink = Count(syllable.target);
        for (ComposeTally* tally : {&derived.report.all, &derived.report.common}) {
            if (tally == &derived.report.common && !common[codePoints[i] - FirstSyllable]) {
                continue;
            }
            ++tally->present;
            tally->exact += wrong == 0 ? 1 : 0;
            tally->wrongPixels += wrong;
            tally->inkPixels += ink;
            tally->weightedWrong += static_cast<long long>(wrong) * syllable.weight;
            tally->weightedInk += static_cast<long long>(ink) * syllable.weight;
        }
        derived.syllables.push_back(
            {codePoints[i], syllable.weight, wrong, syllable.cells, ToRows(syllable.target), ToRows(composed)});
    }
    return derived;
}

std::vector<ComposedSyllable> Worst(const DerivedFont& derived, std::size_t n)
{
    std::vector<ComposedSyllable> worst = derived.syllables;
    const auto cost = [](const ComposedSyllable& s) { return static_cast<long long>(s.wrongPixels) * s.weight; };
    std::stable_sort(worst.begin(), worst.end(),
        [&](const ComposedSyllable& a, const ComposedSyllable& b) { return cost(a) > cost(b); });
    worst.resize(std::min(n, worst.size()));
    return worst;
}

} // namespace hangul
