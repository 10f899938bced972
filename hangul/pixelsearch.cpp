// SPDX-License-Identifier: MIT
// Simulated annealing per pixel position. Flipping a cell's pixel changes
// only the syllables that use the cell, so a move costs one pass over its
// users; the temperature falls geometrically over the sweeps, and the best
// state it passes through is kept and then settled greedily (a pixel
// that wrongs no one when taken out is taken out).
#include "hangul/pixelsearch.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

#include "hangul/weights.hpp"
#include "hangul/workers.hpp"

namespace hangul {

namespace {

constexpr int Sweeps = 20;
// In units of the mean syllable weight. A cell's pixel that the optimum
// moves to another cell wrongs its dozens of users on the way, so the
// search starts hot enough to take such moves (a start at 2 left Baekmuk
// Gulim's ink error 0.5 % above the exact optimum of each position, which
// an integer program solver finds) and ends where a move that costs one
// syllable is rarely taken (10 x 0.814^19, 0.2).
constexpr double FirstTemperature = 10.0;
constexpr double Cooling = 0.814;
constexpr unsigned MostThreads = 8;

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed)
    {
    }
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

unsigned ThreadCount() { return std::min(MostThreads, WorkerCount()); }

// e^-x for x >= 0 by additions, multiplications and divisions alone, which
// every IEEE machine rounds alike (the C library's exp differs by system
// in the last bit, which would change the search's path): the Taylor series
// of e^-(x / 1024), squared ten times.
double ExpOfNegative(double x)
{
    constexpr double Beyond = 40.0; // e^-40 is below any Unit() but 0
    constexpr int Halvings = 10;
    if (x >= Beyond) {
        return 0.0;
    }
    const double y = x / (1 << Halvings);
    double e = 1.0 - y * (1.0 - y / 2.0 * (1.0 - y / 3.0 * (1.0 - y / 4.0)));
    for (int i = 0; i < Halvings; ++i) {
        e *= e;
    }
    return e;
}

bool Has(const PixelWords& glyph, int bit) { return (glyph[bit / WordBits] >> (bit % WordBits) & 1U) != 0; }

class Position {
public:
    Position(const std::vector<SourceSyllable>& syllables, const std::vector<std::vector<int>>& users)
        : syllables_(syllables)
        , users_(users)
        , ink_(CellCount)
        , target_(syllables.size())
        , state_(syllables.size())
    {
    }

    // Searches the cells' pixel bit; returns the cells that have it.
    std::vector<char> Run(
        int bit, const std::vector<PixelWords>& forbidden, const std::vector<PixelWords>& cells, double meanWeight)
    {
        for (std::size_t s = 0; s < syllables_.size(); ++s) {
            target_[s] = Has(syllables_[s].target, bit) ? 1 : 0;
            const auto weight = static_cast<std::int32_t>(syllables_[s].weight);
            state_[s].inkGain = target_[s] != 0 ? -weight : weight;
        }
        std::vector<int> free;
        for (int c = 0; c < CellCount; ++c) {
            ink_[c] = Has(cells[c], bit) ? 1 : 0;
            bool wanted = false;
            for (int user : users_[c]) {
                wanted = wanted || target_[user] != 0;
            }
            if (wanted && !Has(forbidden[c], bit)) {
                free.push_back(c);
            }
        }
        if (free.empty()) {
            return ink_;
        }
        for (std::size_t s = 0; s < syllables_.size(); ++s) {
            int count = 0;
            for (int cell : syllables_[s].cells) {
                count += cell >= 0 ? ink_[cell] : 0;
            }
            state_[s].count = static_cast<std::uint8_t>(count);
        }
        // A position every syllable has right needs no search.
        bool right = true;
        for (std::size_t s = 0; s < syllables_.size() && right; ++s) {
            right = (state_[s].count > 0) == (target_[s] != 0);
        }
        if (right) {
            return ink_;
        }
        std::vector<char> best = ink_;
        long long cost = 0;
        long long bestCost = 0;
        Random random(0x6A09E667F3BCC908ULL ^ static_cast<std::uint64_t>(bit));
        double temperature = meanWeight * FirstTemperature;
        for (int sweep = 0; sweep < Sweeps; ++sweep, temperature *= Cooling) {
            for (std::size_t i = free.size(); i > 1; --i) {
                std::swap(free[i - 1], free[random.Next() % i]);
            }
            for (int c : free) {
                const long long delta = Delta(c);
                if (delta <= 0 || random.Unit() < ExpOfNegative(static_cast<double>(delta) / temperature)) {
                    Flip(c);
                    cost += delta;
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = ink_;
                    }
                }
            }
        }
        // From the best state: every move that lowers the count, and every
        // pixel whose removal changes nothing, until none is left.
        for (int c = 0; c < CellCount; ++c) {
            if (ink_[c] != best[c]) {
                Flip(c);
            }
        }
        std::sort(free.begin(), free.end());
        for (bool changed = true; changed;) {
            changed = false;
            for (int c : free) {
                const long long delta = Delta(c);
                if (delta < 0 || (delta == 0 && ink_[c] != 0)) {
                    Flip(c);
                    changed = true;
                }
            }
        }
        return ink_;
    }

private:
    // The change of the weighted count when cell c's pixel flips.
    long long Delta(int c) const
    {
        long long delta = 0;
        const Syllable* const state = state_.data();
        if (ink_[c] == 0) {
            for (int user : users_[c]) {
                delta += state[user].count == 0 ? state[user].inkGain : 0;
            }
        } else {
            for (int user : users_[c]) {
                delta -= state[user].count == 1 ? state[user].inkGain : 0;
            }
        }
        return delta;
    }

    void Flip(int c)
    {
        const bool adding = ink_[c] == 0;
        ink_[c] = adding ? 1 : 0;
        Syllable* const state = state_.data();
        for (int user : users_[c]) {
            state[user].count = static_cast<std::uint8_t>(state[user].count + (adding ? 1 : -1));
        }
    }

    const std::vector<SourceSyllable>& syllables_;
    const std::vector<std::vector<int>>& users_;
    // Per syllable, together for the moves' passes over a cell's users.
    struct Syllable {
        // The change of the weighted count when it gains ink here: its
        // weight, negative where it has ink.
        std::int32_t inkGain;
        std::uint8_t count; // how many of its cells have ink here
    };

    static_assert(MaxWeight <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));

    std::vector<char> ink_; // per cell, at this position
    std::vector<char> target_; // per syllable, its ink here
    std::vector<Syllable> state_;
};

} // namespace

void SearchPixels(const std::vector<SourceSyllable>& syllables, const std::vector<std::vector<int>>& users,
    const std::vector<PixelWords>& forbidden, std::vector<PixelWords>& cells)
{
    long long totalWeight = 0;
    for (const SourceSyllable& syllable : syllables) {
        totalWeight += syllable.weight;
    }
    if (totalWeight == 0) {
        return;
    }
    const double meanWeight = static_cast<double>(totalWeight) / static_cast<double>(syllables.size());
    std::vector<std::vector<char>> found(Pixels);
    std::atomic<int> next {0};
    const auto work = [&] {
        Position position(syllables, users);
        for (int bit = next++; bit < Pixels; bit = next++) {
            found[static_cast<std::size_t>(bit)] = position.Run(bit, forbidden, cells, meanWeight);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < ThreadCount(); ++t) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int c = 0; c < CellCount; ++c) {
        PixelWords glyph {};
        for (int bit = 0; bit < Pixels; ++bit) {
            if (found[static_cast<std::size_t>(bit)][static_cast<std::size_t>(c)] != 0) {
                glyph[bit / WordBits] |= std::uint64_t {1} << (bit % WordBits);
            }
        }
        cells[c] = glyph;
    }
}

} // namespace hangul
