// SPDX-License-Identifier: MIT
// The search for merge runs: a coordinate search over the two axes, each
// axis an exact, threaded walk over its run sets.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "hangul/reduce.hpp"
#include "hangul/reduce_lines.hpp"
#include "hangul/workers.hpp"

namespace hangul {

using namespace lines;

namespace {

// Eight lines side by side, worked on as one: the set-up's loops over
// the syllables run a lane to a syllable.
using Lanes = Line __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = sizeof(Lanes) / sizeof(Line);

Lanes LoadLanes(const Line* lines)
{
    Lanes lanes;
    std::memcpy(&lanes, lines, sizeof lanes);
    return lanes;
}

void StoreLanes(Line* lines, Lanes lanes) { std::memcpy(lines, &lanes, sizeof lanes); }

// Each lane's population count by halves, quarters, ... (no instruction
// counts 16-bit lanes).
Lanes LanePopcount(Lanes x)
{
    x -= (x >> 1) & 0x5555;
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0F0F;
    return (x + (x >> 8)) & 0x001F;
}

// Interior for each lane: below its highest ink pixel (smeared down), above
// its lowest, and background.
Lanes LaneInterior(Lanes line)
{
    Lanes below = line;
    for (int shift = 1; shift < CellSide; shift *= 2) {
        below |= below >> shift;
    }
    const Lanes lowest = line & -line;
    return (below >> 1) & ~((lowest << 1) - 1) & ~line;
}

Lanes LaneRunStarts(Lanes bits) { return bits & ~(bits << 1); }

// Of the gaps of reduced lines, those left without background in their
// output lines o: adding each gap's lowest bit to the gap's pixels that are
// ink in o carries out of the gap (into the ink above it, still within the
// line) exactly when all of them are.
Lanes FusedGaps(Lanes gaps, Lanes o) { return LanePopcount(((gaps & o) + LaneRunStarts(gaps)) & ~gaps); }

// Counts of gaps in the lines of lanes (fewer than CellSide / 2 a line),
// added up by lane: each lane's sum is carried into a long before it could
// overflow.
class LaneCounts {
public:
    void Add(Lanes counts)
    {
        counted_ += counts;
        if (++adds_ == FlushEvery) {
            Carry();
        }
    }

    const std::array<long, LaneCount>& Totals()
    {
        Carry();
        return totals_;
    }

    long Total()
    {
        const auto& totals = Totals();
        return std::accumulate(totals.begin(), totals.end(), 0L);
    }

private:
    static constexpr int FlushEvery = 0xFFFF / (CellSide / 2);

    void Carry()
    {
        for (std::size_t lane = 0; lane < LaneCount; ++lane) {
            totals_[lane] += counted_[lane];
        }
        counted_ = Lanes {};
        adds_ = 0;
    }

    Lanes counted_ {};
    int adds_ = 0;
    std::array<long, LaneCount> totals_ {};
};

// For rows first to last of each syllable (mapped holds its rows through
// the fixed runs and gaps their gaps, each row a line of stride syllables,
// a whole number of lanes, the rest zero): ors[s] becomes previous[s] (the
// OR of rows first to last - 1, or none) ORed with row last; returns the
// gaps of those rows fused in their OR.
long OrInterval(const Line* mapped, const Line* gaps, const Line* previous, Line* ors, std::size_t stride, int first,
    int last)
{
    const Line* lastRow = mapped + static_cast<std::size_t>(last) * stride;
    LaneCounts fused;
    for (std::size_t s = 0; s < stride; s += LaneCount) {
        const Lanes o = (previous == nullptr ? Lanes {} : LoadLanes(previous + s)) | LoadLanes(lastRow + s);
        StoreLanes(ors + s, o);
        for (int r = first; r <= last; ++r) {
            fused.Add(FusedGaps(LoadLanes(gaps + static_cast<std::size_t>(r) * stride + s), o));
        }
    }
    return fused.Total();
}

// The gaps of each row of lines, over all of them: a syllable's 16 rows are
// two blocks of lanes.
std::array<long, CellSide> GapsOfRows(const std::vector<Rows>& lines)
{
    std::array<LaneCounts, CellSide / LaneCount> byRow;
    for (const Rows& rows : lines) {
        for (std::size_t half = 0; half < byRow.size(); ++half) {
            byRow[half].Add(LanePopcount(LaneRunStarts(LaneInterior(LoadLanes(rows.data() + half * LaneCount)))));
        }
    }
    std::array<long, CellSide> gaps {};
    for (std::size_t half = 0; half < byRow.size(); ++half) {
        std::copy(byRow[half].Totals().begin(), byRow[half].Totals().end(), gaps.begin() + half * LaneCount);
    }
    return gaps;
}

struct Score {
    int shared = INT_MAX;
    long fused = 0;
    int uneven = 0;
    Runs runs;
};

bool Better(const Score& a, const Score& b)
{
    if (a.shared != b.shared) {
        return a.shared < b.shared;
    }
    if (a.fused != b.fused) {
        return a.fused < b.fused;
    }
    if (a.uneven != b.uneven) {
        return a.uneven < b.uneven;
    }
    return std::lexicographical_compare(a.runs.begin(), a.runs.end(), b.runs.begin(), b.runs.end(),
        [](const Span& x, const Span& y) { return x.last < y.last; });
}

// A syllable's index, a group's (there are no more groups than syllables)
// or a table slot's place: a level of the walks is two of these a syllable.
// The walks' syllables are one a code point (Syllables holds SyllableCount).
using Id = std::uint16_t;
static_assert(SyllableCount <= std::numeric_limits<Id>::max(), "every syllable and group has an Id");

// A syllable of a walk's level and its group as one word, group above id:
// a walk reads both at once.
using Member = std::uint32_t;
constexpr int IdBits = std::numeric_limits<Id>::digits;
Member MemberOf(Id id, Id group) { return static_cast<Member>(group) << IdBits | id; }
Id IdOf(Member member) { return static_cast<Id>(member); }
Id GroupOf(Member member) { return static_cast<Id>(member >> IdBits); }
// Its group where its id was, so that a line can take the id's place.
std::uint32_t GroupBits(Member member) { return member & ~std::uint32_t {std::numeric_limits<Id>::max()}; }

// A small open-addressing table of keys, emptied in constant time by
// moving on to a new stamp. Keys come mixed (their top bits are the slot).
class KeyTable {
public:
    // Counts and ids are of syllables and groups, so an Id holds them.
    static constexpr Id NoId = std::numeric_limits<Id>::max();
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t stamp = 0;
        std::uint32_t tag = 0; // more of the key, compared exactly
        Id count = 0;
        Id id = NoId;
    };

    KeyTable()
        : slots_(Size)
    {
    }

    // Empties the table for up to keys keys; a small table stays in cache.
    void Clear(std::size_t keys)
    {
        ++stamp_;
        bits_ = 1;
        while ((std::size_t {1} << bits_) < 2 * keys && bits_ < Bits) {
            ++bits_;
        }
    }

    // The slot keyed by hash and tag whose id same(id) accepts; a new slot
    // takes id. Only a slot of the same hash and tag is asked, so that an
    // item's own data is read on a match, seldom on a collision.
    template <typename Same> Slot& Find(std::uint32_t hash, std::uint32_t tag, Id id, const Same& same)
    {
        const std::size_t mask = (std::size_t {1} << bits_) - 1;
        std::size_t at = Home(hash);
        while (slots_[at].stamp == stamp_
            && !(slots_[at].key == hash && slots_[at].tag == tag && same(slots_[at].id))) {
            at = (at + 1) & mask;
        }
        Slot& slot = slots_[at];
        if (slot.stamp != stamp_) {
            slot = {hash, stamp_, tag, 0, id};
        }
        return slot;
    }

    Slot& Find(std::uint32_t key)
    {
        const std::size_t mask = (std::size_t {1} << bits_) - 1;
        std::size_t at = Home(key);
        while (slots_[at].stamp == stamp_ && slots_[at].key != key) {
            at = (at + 1) & mask;
        }
        Slot& slot = slots_[at];
        if (slot.stamp != stamp_) {
            slot = {key, stamp_, 0, 0, NoId};
        }
        return slot;
    }

    // A slot by its place, and the place of a slot: smaller than a pointer.
    Slot& At(Id at) { return slots_[at]; }
    Id Place(const Slot& slot) const { return static_cast<Id>(&slot - slots_.data()); }

    // visit(j, hashOf(j)) for every j below n in order, until it returns
    // true (then true); the home slot of each hash is asked from memory
    // Ahead items before its visit, so that the misses of a pass over a
    // large table overlap instead of following one another.
    template <typename HashOf, typename Visit> bool Scan(std::size_t n, const HashOf& hashOf, const Visit& visit)
    {
        std::array<std::uint32_t, Ahead> hashes {};
        for (std::size_t j = 0; j < std::min(n, Ahead); ++j) {
            hashes[j] = hashOf(j);
            __builtin_prefetch(&slots_[Home(hashes[j])]);
        }
        for (std::size_t j = 0; j < n; ++j) {
            std::uint32_t& ring = hashes[j % Ahead];
            const std::uint32_t hash = ring;
            if (j + Ahead < n) {
                ring = hashOf(j + Ahead);
                __builtin_prefetch(&slots_[Home(ring)]);
            }
            if (visit(j, hash)) {
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::size_t Ahead = 16;
    static constexpr std::size_t Bits = 15; // room for twice the 11,172 syllables
    static constexpr std::size_t Size = std::size_t {1} << Bits;
    static_assert(Size - 1 <= std::numeric_limits<Id>::max(), "every slot has a place");
    std::vector<Slot> slots_;
    std::uint32_t stamp_ = 0;
    std::size_t bits_ = Bits;

    // Keys are mixed already: their top bits choose the slot.
    std::size_t Home(std::uint32_t hash) const { return hash >> (32 - bits_); }
};

// An allocator that leaves new elements of a trivial type unwritten: a
// walk writes each level before it reads it, and pages never written are
// never faulted in (most levels stay short).
template <typename T> struct Unwritten : std::allocator<T> {
    template <typename U> struct rebind {
        using other = Unwritten<U>;
    };
    Unwritten() = default;
    template <typename U> explicit Unwritten(const Unwritten<U>&) noexcept { }
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using Members = std::vector<Member, Unwritten<Member>>;
using Lines = std::vector<Line, Unwritten<Line>>;

// What a walk works in: the syllables still equal at each level, and a
// table. It is kept from one search to the next (a run makes many), so that
// a search neither clears nor faults in the megabytes its walks use anew.
struct WalkMemory {
    // The levels and the spare room, one after another in one allocation:
    // a thread's heap grows, and the process's memory map is locked while
    // the others fault pages in, once per walker, not once per level.
    Members store;
    std::array<Member*, CellSide + 1> members {};
    Member* spare = nullptr; // room for the members SharingFirst moves behind the others
    std::vector<Id, Unwritten<Id>> slotOf; // by member: the place of its table slot
    KeyTable table;

    // Memory for syllables syllables, from the searches that ended.
    static WalkMemory Take(std::size_t syllables)
    {
        if (syllables > std::numeric_limits<Id>::max()) {
            throw std::length_error("more syllables than the walks number");
        }
        WalkMemory memory = [] {
            const std::lock_guard<std::mutex> lock(PoolLock());
            if (Pool().empty()) {
                return WalkMemory();
            }
            WalkMemory kept = std::move(Pool().back());
            Pool().pop_back();
            return kept;
        }();
        memory.store.resize((CellSide + 2) * syllables);
        for (std::size_t d = 0; d < memory.members.size(); ++d) {
            memory.members[d] = memory.store.data() + d * syllables;
        }
        memory.spare = memory.store.data() + memory.members.size() * syllables;
        memory.slotOf.resize(syllables);
        return memory;
    }

    static void Give(WalkMemory&& memory)
    {
        const std::lock_guard<std::mutex> lock(PoolLock());
        Pool().push_back(std::move(memory));
    }

private:
    static std::vector<WalkMemory>& Pool()
    {
        static std::vector<WalkMemory> pool;
        return pool;
    }

    static std::mutex& PoolLock()
    {
        static std::mutex lock;
        return lock;
    }
};

// A member's group and a line as one number.
std::uint32_t GroupPair(Member member, Line value) { return GroupBits(member) | value; }

// The same, mixed for the table's slots: an odd factor maps 32-bit numbers
// one to one, so equal keys still mean equal pairs.
std::uint32_t GroupKey(Member member, Line value) { return GroupPair(member, value) * 0x9E3779B1U; }

// The best runs along the rows of the lines for fixed runs across them.
// Every candidate is scored exactly, but cheaply:
// - shared glyphs by depth-first walks that decide one run at a time and
//   keep only the syllables still equal to another on the runs so far,
//   splitting their groups by the OR over each next run (kept per run);
// - fused gaps along the rows, which depend only on the run a row lies in,
//   once per run;
// - fused gaps across (in source columns), whose survival depends only on
//   whether some row run lies inside the background, in the fixed column
//   run's OR, of the gap: counted once per such background pattern.
class AxisSearch {
    struct Walker;
    static constexpr int RowsPerWord = 64 / CellSide;
    using Packed = std::array<std::uint64_t, CellSide / RowsPerWord>;

public:
    AxisSearch(const std::vector<Rows>& lines, const std::vector<Rows>& across, const Runs& fixed, int count)
        : count_(count)
        , fixed_(static_cast<int>(fixed.size()))
        , longest_(CellSide + 1 - count)
        , syllables_(lines.size())
    {
        const LineMap map(Method::Merge, fixed);
        stride_ = (syllables_ + LaneCount - 1) / LaneCount * LaneCount;
        mapped_.resize(CellSide * stride_);
        std::vector<Line> gaps(CellSide * stride_);
        packed_.resize(syllables_);
        std::array<long, CellSide> gapsOfRow {};
        std::array<long, CellSide> mappedGapsOfRow {};
        const unsigned workers = std::max(1U, std::min(MostThreads, WorkerCount()));
        // Jobs that write apart, shared over the threads: the gaps across,
        // the gaps of the rows as they are, and the rows mapped a packed
        // word's rows at a time, with their gaps.
        constexpr std::size_t Words = std::tuple_size<Packed>::value;
        OnWorkers(workers, Words + 2, [&](unsigned, std::size_t job) {
            if (job == 0) {
                CountAcross(across, fixed);
            } else if (job == 1) {
                gapsOfRow = GapsOfRows(lines);
            } else {
                MapRows(lines, map, job - 2, gaps, mappedGapsOfRow);
            }
        });
        FindDistinct();
        // A walker for each thread that takes part, made when it first
        // does: in a run of many searches at once, most threads never help
        // most of them. The first is the set-up's own.
        walkers_.resize(workers);
        walkers_[0] = std::make_unique<Walker>(*this);
        // Each first row's intervals on a thread, each OR grown from the
        // one a row shorter. Of the gaps of the rows, those that the mapping
        // kept and their OR does not fuse survive. The ORs are allocated
        // here, unwritten: on a pool thread each would grow that thread's
        // heap, locking the memory map while the others fault pages in.
        ors_.resize(CellSide * CellSide);
        along_.resize(CellSide * CellSide);
        for (int first = 0; first < CellSide; ++first) {
            for (int last = first; last < std::min(CellSide, first + longest_); ++last) {
                ors_[Interval(first, last)].resize(stride_);
            }
        }
        OnWorkers(workers, CellSide, [&](unsigned, std::size_t from) {
            const int first = static_cast<int>(from);
            long gapsBefore = 0;
            long kept = 0;
            for (int last = first; last < std::min(CellSide, first + longest_); ++last) {
                gapsBefore += gapsOfRow[static_cast<std::size_t>(last)];
                kept += mappedGapsOfRow[static_cast<std::size_t>(last)];
                auto& ors = ors_[Interval(first, last)];
                const Line* previous = last == first ? nullptr : ors_[Interval(first, last - 1)].data();
                const long fused = OrInterval(mapped_.data(), gaps.data(), previous, ors.data(), stride_, first, last);
                along_[Interval(first, last)] = gapsBefore - (kept - fused);
            }
        });
        ChooseOrder();
        PackInWalkOrder();
        walkers_[0]->Start();
    }

    // Every candidate is a coarsening of all rows apart, so none shares
    // fewer glyphs than that; the first candidate in the order of the other
    // criteria that shares as few is the best. Only when none of the first
    // few does, all are walked, bounded by the best of those tried and the
    // current runs.
    Score Best(const Runs& current)
    {
        std::vector<Score> candidates;
        Runs runs;
        Enumerate(0, runs, candidates);
        std::sort(candidates.begin(), candidates.end(), Better);
        Walker& first = *walkers_[0];
        Runs apart;
        for (int r = 0; r < CellSide; ++r) {
            apart.push_back({r, r});
        }
        const int fewest = first.Shared(InWalkOrder(apart), INT_MAX);
        Score tried = Unshared(current);
        tried.shared = first.Shared(InWalkOrder(current), INT_MAX);
        // The tries in waves of a few, each wave in the order of the walks
        // and shared out in parts of a few to the walkers, so that a try
        // keeps the splits it shares with the one before. Each is bounded by
        // the fewest shared glyphs tried so far: one that shares more is
        // never the best of the tries. A try after the first that shares as
        // few as all rows apart is left undone; that first is the same
        // whatever the threads did, since every try before it was done, and
        // no thread count tries more than a wave beyond it. Parts of one try
        // each would cost more work than they save time: each would start
        // from a looser bound, and split from the start.
        const std::size_t tries = std::min(candidates.size(), TriesBeforeWalking);
        std::vector<std::pair<Runs, std::size_t>> paths;
        for (std::size_t i = 0; i < tries; ++i) {
            paths.emplace_back(InWalkOrder(candidates[i].runs), i);
        }
        std::atomic<std::size_t> firstFewest {tries};
        std::atomic<int> fewestTried {tried.shared};
        for (std::size_t wave = 0; wave < tries && firstFewest == tries; wave += TriesPerWave) {
            const std::size_t end = std::min(tries, wave + TriesPerWave);
            std::sort(paths.begin() + static_cast<std::ptrdiff_t>(wave), paths.begin() + static_cast<std::ptrdiff_t>(end),
                [](const auto& a, const auto& b) {
                    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(),
                        b.first.end(), [](const Span& x, const Span& y) {
                            return x.first != y.first ? x.first < y.first : x.last < y.last;
                        });
                });
            const std::size_t part
                = std::max(TriesPerPart, (end - wave + walkers_.size() - 1) / walkers_.size());
            OnWalkers((end - wave + part - 1) / part, [&](Walker& walker, std::size_t job) {
                for (std::size_t k = wave + job * part; k < std::min(end, wave + (job + 1) * part); ++k) {
                    const std::size_t i = paths[k].second;
                    if (i > firstFewest.load(std::memory_order_relaxed)) {
                        continue;
                    }
                    const int shared = walker.Shared(paths[k].first, fewestTried.load(std::memory_order_relaxed));
                    candidates[i].shared = shared;
                    int least = fewestTried.load(std::memory_order_relaxed);
                    while (shared < least
                        && !fewestTried.compare_exchange_weak(least, shared, std::memory_order_relaxed)) { }
                    std::size_t seen = firstFewest.load(std::memory_order_relaxed);
                    while (shared == fewest && i < seen
                        && !firstFewest.compare_exchange_weak(seen, i, std::memory_order_relaxed)) { }
                }
            });
        }
        if (firstFewest < tries) {
            return candidates[firstFewest];
        }
        for (std::size_t i = 0; i < tries; ++i) {
            tried = Better(candidates[i], tried) ? candidates[i] : tried;
        }
        return Walk(tried);
    }

private:
    static constexpr std::size_t TriesBeforeWalking = 16;
    static constexpr std::size_t TriesPerWave = 8;
    static constexpr std::size_t TriesPerPart = 4;

    // All run sets from row first on, scored but for shared glyphs; a
    // branch whose rows left no runs left can cover is not followed.
    void Enumerate(int first, Runs& runs, std::vector<Score>& candidates) const
    {
        const int left = count_ - static_cast<int>(runs.size());
        const int rows = CellSide - first;
        if (rows < left || rows > left * longest_) {
            return;
        }
        if (left == 0) {
            candidates.push_back(Unshared(runs));
            return;
        }
        for (int last = first; last < std::min(CellSide, first + longest_); ++last) {
            runs.push_back({first, last});
            Enumerate(last + 1, runs, candidates);
            runs.pop_back();
        }
    }

    // The score of runs (in order) but for shared glyphs.
    Score Unshared(const Runs& runs) const
    {
        Score score;
        score.runs = runs;
        for (const Span& run : runs) {
            score.fused += along_[Interval(run.first, run.last)];
            score.uneven += (run.last - run.first + 1) * (run.last - run.first + 1);
        }
        score.fused += AcrossFused(runs);
        return score;
    }

    // job(walker, i) for every i below count, shared out over the walkers,
    // one thread each.
    template <typename Job> void OnWalkers(std::size_t count, const Job& job)
    {
        OnWorkers(static_cast<unsigned>(walkers_.size()), count, [&](unsigned worker, std::size_t i) {
            std::unique_ptr<Walker>& walker = walkers_[worker];
            if (!walker) {
                walker = std::make_unique<Walker>(*this);
                walker->Start();
            }
            job(*walker, i);
        });
    }

    // Walks all candidates; a subtree goes when even its unavoidable
    // shared glyphs are more than those of the best candidate so far,
    // starting from the best one tried.
    Score Walk(const Score& tried)
    {
        // The first two decisions make the tasks the threads share out.
        std::vector<std::array<Choice, 2>> tasks;
        for (const Choice& first : Choices(0, count_)) {
            if (count_ == 1) {
                tasks.push_back({first, first});
                continue;
            }
            for (const Choice& second : Choices(first.covered, count_ - 1)) {
                tasks.push_back({first, second});
            }
        }
        // Each walker that takes part starts from the best tried.
        std::atomic<int> fewestSeen {tried.shared};
        std::vector<FirstSplit> firstSplits(CellSide * CellSide);
        OnWalkers(tasks.size(), [&](Walker& walker, std::size_t t) {
            if (walker.fewestSeen == nullptr) {
                walker.best = tried;
                walker.fewestSeen = &fewestSeen;
            }
            walker.Run(tasks[t], firstSplits);
        });
        const Score* best = &tried;
        for (const std::unique_ptr<Walker>& walker : walkers_) {
            if (walker && walker->fewestSeen != nullptr) {
                best = Better(walker->best, *best) ? &walker->best : best;
                walker->fewestSeen = nullptr;
            }
        }
        return *best;
    }

    static constexpr unsigned MostThreads = 8;
    static constexpr std::size_t CacheLine = 64;

    struct Choice {
        Span run;
        unsigned covered; // rows decided, as plain bits
    };

    // A walk's split by a first run, made by the first walker to need it
    // and copied by the others: a walker joining the walk would otherwise
    // split every distinct syllable again.
    struct FirstSplit {
        std::once_flag made;
        std::vector<Member> members;
        int share = 0;
    };

    // One depth-first walk: the groups of syllables still equal at each
    // depth, and the best candidate it has seen.
    // Each on cache lines of its own: the walkers' threads write their
    // fields all the time.
    struct alignas(CacheLine) Walker : WalkMemory {
        explicit Walker(const AxisSearch& search)
            : WalkMemory(Take(search.syllables_))
            , search(search)
        {
        }

        // The first level: every distinct syllable, in one group.
        void Start()
        {
            std::transform(search.distinct_.begin(), search.distinct_.end(), members[0],
                [](Id id) { return MemberOf(id, 0); });
            sizes[0] = static_cast<int>(search.distinct_.size());
            shares[0] = static_cast<int>(search.syllables_);
        }

        void Run(const std::array<Choice, 2>& task, std::vector<FirstSplit>& firstSplits)
        {
            const int decided = search.count_ == 1 ? 1 : 2;
            const unsigned covered = task[static_cast<std::size_t>(decided - 1)].covered;
            const bool bounded = search.count_ - decided > 1;
            // Tasks one after another mostly share their first run, and so
            // its split. The last run is bounded before its split, as in
            // Descend.
            const std::array<Span, 2> runs {task[0].run, task[1].run};
            auto depth = static_cast<int>(Kept(runs.data(), static_cast<std::size_t>(decided)));
            if (depth == decided && bounded && MoreUnavoidable(decided, covered, Bound())) {
                return;
            }
            for (; depth < decided; ++depth) {
                const Span& run = runs[static_cast<std::size_t>(depth)];
                if (depth == decided - 1 && bounded
                    && MoreUnavoidable(depth, covered, Bound(), search.ors_[Interval(run.first, run.last)].data())) {
                    return;
                }
                path[static_cast<std::size_t>(depth)] = run;
                if (depth == 0 && decided == 2) {
                    Adopt(firstSplits[Interval(run.first, run.last)]);
                } else {
                    Refine(depth);
                }
            }
            Descend(decided, covered);
        }

        // Level 1 as split by path[0], made here or copied from the walker
        // that made it.
        void Adopt(FirstSplit& split)
        {
            bool made = false;
            std::call_once(split.made, [&] {
                Refine(0);
                split.members.assign(members[1], members[1] + sizes[1]);
                split.share = shares[1];
                made = true;
            });
            if (!made) {
                std::copy(split.members.begin(), split.members.end(), members[1]);
                sizes[1] = static_cast<int>(split.members.size());
                shares[1] = split.share;
                refined = 1;
            }
        }

        // How many of the first count of runs the levels split so far
        // follow (those splits are kept).
        std::size_t Kept(const Span* runs, std::size_t count) const
        {
            std::size_t d = 0;
            for (; d < std::min(refined, count) && path[d] == runs[d]; ++d) { }
            return d;
        }

        // Splits the groups of level depth by the OR over path[depth] into
        // level depth + 1, dropping syllables left alone.
        void Refine(int depth)
        {
            const auto d = static_cast<std::size_t>(depth);
            sizes[d + 1] = Split(members[d], sizes[d], search.ors_[Interval(path[d].first, path[d].last)],
                members[d + 1], shares[d + 1]);
            refined = d + 1;
        }

        // Splits the groups of the first size members by their
        // syllables' ors into out, keeping those still equal to another;
        // returns how many, and in share the syllables they stand for. A new
        // group is numbered by its slot's place, unique within the split.
        // Out of line, as Unavoidable is.
        __attribute__((noinline)) int Split(
            const Member* members, int size, const Lines& ors, Member* out, int& share)
        {
            const auto n = static_cast<std::size_t>(size);
            // Read once: the table's stores might otherwise change them.
            const Line* orOf = ors.data();
            const int* copies = search.copies_.data();
            Id* places = slotOf.data();
            table.Clear(n);
            table.Scan(
                n, [&](std::size_t j) { return GroupKey(members[j], orOf[IdOf(members[j])]); },
                [&](std::size_t j, std::uint32_t key) {
                    KeyTable::Slot& slot = table.Find(key);
                    slot.count = static_cast<Id>(slot.count + copies[IdOf(members[j])]);
                    places[j] = table.Place(slot);
                    return false;
                });
            Member* kept = out;
            int syllables = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const Id place = places[j];
                if (table.At(place).count < 2) {
                    continue;
                }
                *kept++ = MemberOf(IdOf(members[j]), place);
                syllables += copies[IdOf(members[j])];
            }
            share = syllables;
            return static_cast<int>(kept - out);
        }

        // How many more syllables share a glyph once copies more join a
        // class of count.
        static int SharedJoining(int count, int copies)
        {
            const int after = count + copies;
            return (after < 2 ? 0 : after) - (count < 2 ? 0 : count);
        }

        // The shared glyphs after splitting the groups of level depth by
        // the OR over path[depth], or more than bound once they are.
        int CountShared(int depth, int bound)
        {
            const auto d = static_cast<std::size_t>(depth);
            const auto n = static_cast<std::size_t>(sizes[d]);
            const Lines& ors = search.ors_[Interval(path[d].first, path[d].last)];
            const Member* in = members[d];
            table.Clear(n);
            int shared = 0;
            table.Scan(
                n, [&](std::size_t j) { return GroupKey(in[j], ors[IdOf(in[j])]); },
                [&](std::size_t j, std::uint32_t key) {
                    KeyTable::Slot& slot = table.Find(key);
                    const int copies = search.copies_[IdOf(in[j])];
                    shared += SharedJoining(slot.count, copies);
                    slot.count = static_cast<Id>(slot.count + copies);
                    return shared > bound;
                });
            return shared;
        }

        // The stretches of undecided rows whose ORs stand for their rows in
        // a bound, and those ORs.
        struct Singles {
            std::array<const Line*, CellSide / 2> ors;
            std::size_t count = 0;
        };

        // Whether more than bound glyphs stay shared however the undecided
        // rows are run: those still equal with every undecided row apart,
        // found in one pass over the undecided rows together; it stops as
        // soon as more than bound are found. With next, the ORs of a run
        // about to be decided (its rows in covered), it bounds the level that
        // run's split would make without making it: a syllable the split
        // would drop is alone here too. When the runs left are as few as the
        // stretches of undecided rows need, every stretch no longer than a
        // run is one run, whatever the rest: its OR stands for its rows.
        bool MoreUnavoidable(int depth, unsigned covered, int bound, const Line* next = nullptr)
        {
            return UnavoidableShared(depth, covered, bound, next, INT_MAX) > bound;
        }

        // The same as a count: more than bound, or else at most bound and
        // no fewer than the glyphs that stay shared. known is such a count
        // for a run that holds this one, and stands for it when this bound
        // keeps every undecided row apart: then whatever the holder's bound
        // tells apart, this one's does too.
        int UnavoidableShared(int depth, unsigned covered, int bound, const Line* next, int known)
        {
            const auto d = static_cast<std::size_t>(depth);
            if (shares[d] <= bound) {
                return shares[d];
            }
            const int runsLeft = search.count_ - depth - (next == nullptr ? 0 : 1);
            Singles singles {};
            unsigned apart = ~covered;
            const Stretches stretches = Uncovered(covered);
            if (search.Fewest(stretches) == runsLeft) {
                for (const Span& stretch : stretches) {
                    if (stretch.first < stretch.last && stretch.last - stretch.first < search.longest_) {
                        singles.ors[singles.count++] = search.ors_[Interval(stretch.first, stretch.last)].data();
                        apart &= ~Covering(stretch);
                    }
                }
            }
            if (singles.count == 0 && known <= bound) {
                return known;
            }
            // Only the words that hold rows apart are read; at least one,
            // so that even a key of the group alone is mixed.
            const Packed open = search.OpenRows(~apart);
            std::size_t first = 0;
            for (; first < open.size() && open[first] == 0; ++first) { }
            std::size_t end = open.size();
            for (; end > first + 1 && open[end - 1] == 0; --end) { }
            first = std::min(first, end - 1);
            const std::uint64_t* mask = open.data() + first;
            switch (end - first) {
            case 1:
                return next == nullptr ? Unavoidable<1, false>(d, first, mask, next, singles, bound)
                                       : Unavoidable<1, true>(d, first, mask, next, singles, bound);
            case 2:
                return next == nullptr ? Unavoidable<2, false>(d, first, mask, next, singles, bound)
                                       : Unavoidable<2, true>(d, first, mask, next, singles, bound);
            case 3:
                return next == nullptr ? Unavoidable<3, false>(d, first, mask, next, singles, bound)
                                       : Unavoidable<3, true>(d, first, mask, next, singles, bound);
            default:
                return next == nullptr ? Unavoidable<4, false>(d, first, mask, next, singles, bound)
                                       : Unavoidable<4, true>(d, first, mask, next, singles, bound);
            }
        }

        // MoreUnavoidable over Words packed words from word first, under
        // masks, with the groups split by next when WithNext. Out of line:
        // inlined, its loop is compiled short of registers (callgrind counts
        // a tenth more instructions).
        template <std::size_t Words, bool WithNext>
        __attribute__((noinline)) int Unavoidable(std::size_t d, std::size_t first, const std::uint64_t* masks,
            const Line* next, const Singles& singles, int bound)
        {
            static_assert(Words <= std::tuple_size<Packed>::value, "a key is at most a syllable's words");
            std::array<std::uint64_t, Words> open;
            std::copy(masks, masks + Words, open.begin());
            const auto n = static_cast<std::size_t>(sizes[d]);
            const Member* in = members[d];
            const Packed* packed = search.packed_.data();
            const int* copiesOf = search.copies_.data();
            Id* places = slotOf.data();
            const auto group = [&](Member member) {
                if constexpr (WithNext) {
                    return GroupPair(member, next[IdOf(member)]);
                } else {
                    return GroupBits(member);
                }
            };
            const auto hashOf = [&](std::size_t j) {
                const Member member = in[j];
                const std::uint64_t* rows = packed[IdOf(member)].data() + first;
                std::uint64_t hash = group(member);
                for (std::size_t w = 0; w < Words; ++w) {
                    hash = (hash ^ (rows[w] & open[w])) * 0x9E3779B97F4A7C15ULL;
                }
                for (std::size_t k = 0; k < singles.count; ++k) {
                    hash = (hash ^ singles.ors[k][IdOf(member)]) * 0x9E3779B97F4A7C15ULL;
                }
                return static_cast<std::uint32_t>(hash >> 32);
            };
            table.Clear(n);
            int shared = 0;
            std::size_t scanned = 0;
            const bool more = table.Scan(n, hashOf, [&](std::size_t j, std::uint32_t hash) {
                const Member member = in[j];
                const Id id = IdOf(member);
                const std::uint64_t* rows = packed[id].data() + first;
                KeyTable::Slot& slot = table.Find(hash, group(member), id, [&](Id other) {
                    const std::uint64_t* theirs = packed[other].data() + first;
                    std::uint64_t differ = 0;
                    for (std::size_t w = 0; w < Words; ++w) {
                        differ |= (rows[w] ^ theirs[w]) & open[w];
                    }
                    for (std::size_t k = 0; k < singles.count; ++k) {
                        differ |= singles.ors[k][id] ^ singles.ors[k][other];
                    }
                    return differ == 0;
                });
                const int copies = copiesOf[id];
                shared += SharedJoining(slot.count, copies);
                slot.count = static_cast<Id>(slot.count + copies);
                places[j] = table.Place(slot);
                if (shared <= bound) {
                    return false;
                }
                scanned = j + 1;
                return true;
            });
            if (more) {
                SharingFirst(d, scanned);
            }
            return shared;
        }

        // After a bound passed its limit: the members it found sharing a
        // glyph, of the first scanned of level d, go first (in order), so
        // that the bounds of the other choices at the node, which mostly find
        // the same, pass it sooner. Only the order changes, not the level.
        void SharingFirst(std::size_t d, std::size_t scanned)
        {
            Member* level = members[d];
            std::size_t sharing = 0;
            std::size_t alone = 0;
            for (std::size_t j = 0; j < scanned; ++j) {
                if (table.At(slotOf[j]).count < 2) {
                    spare[alone++] = level[j];
                } else {
                    level[sharing++] = level[j];
                }
            }
            std::copy_n(spare, alone, level + sharing);
        }

        // The fewest shared glyphs seen by this walk or any other: a
        // candidate sharing more can never be the best, whatever the order
        // the threads find them in.
        int Bound() const
        {
            return fewestSeen == nullptr ? best.shared
                                         : std::min(best.shared, fewestSeen->load(std::memory_order_relaxed));
        }

        // The last run is forced: it is only counted. Before it, every
        // node is bounded (the bound is one pass, as cheap as a split), and
        // before its split, so that a node the bound cuts is never split.
        void Descend(int depth, unsigned covered)
        {
            const int left = search.count_ - depth;
            if (left == 0) { // the tasks decide up to two runs
                Consider(shares[static_cast<std::size_t>(depth)]);
                return;
            }
            // The choices come by first row, and from each the longest
            // first, so every run that holds a choice comes before it: by
            // last row, the least count of those kept through it.
            std::array<int, CellSide> keptBy;
            keptBy.fill(INT_MAX);
            for (const Choice& choice : search.Choices(covered, left)) {
                if (left > 2) {
                    const int bound = Bound();
                    const auto last = static_cast<std::size_t>(choice.run.last);
                    const int shared = UnavoidableShared(depth, choice.covered, bound,
                        search.ors_[Interval(choice.run.first, choice.run.last)].data(), keptBy[last]);
                    if (shared > bound) {
                        continue;
                    }
                    for (std::size_t l = 0; l <= last; ++l) {
                        keptBy[l] = std::min(keptBy[l], shared);
                    }
                }
                path[static_cast<std::size_t>(depth)] = choice.run;
                if (left == 1) {
                    Consider(CountShared(depth, Bound()));
                    continue;
                }
                Refine(depth);
                Descend(depth + 1, choice.covered);
            }
        }

        void Consider(int shared)
        {
            if (shared > Bound()) {
                return;
            }
            Runs runs(path.begin(), path.begin() + search.count_);
            std::sort(runs.begin(), runs.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
            Score score = search.Unshared(runs);
            score.shared = shared;
            if (Better(score, best)) {
                best = std::move(score);
            }
            if (fewestSeen != nullptr) {
                int seen = fewestSeen->load(std::memory_order_relaxed);
                while (shared < seen && !fewestSeen->compare_exchange_weak(seen, shared, std::memory_order_relaxed)) { }
            }
        }

        // The shared glyphs of one run set in the walk's order, or more
        // than bound once they are certain to be; the splits it shares with
        // the walker's last path are kept.
        int Shared(const Runs& ordered, int bound)
        {
            const std::size_t last = ordered.size() - 1;
            std::size_t d = Kept(ordered.data(), last);
            unsigned covered = 0;
            for (std::size_t k = 0; k < d; ++k) {
                covered |= Covering(ordered[k]);
            }
            // Each level but the last two is bounded before its split, as in
            // Descend.
            for (; d < last; ++d) {
                const Span& run = ordered[d];
                const unsigned next = covered | Covering(run);
                if (d + 1 < last
                    && MoreUnavoidable(
                        static_cast<int>(d), next, bound, search.ors_[Interval(run.first, run.last)].data())) {
                    return INT_MAX;
                }
                path[d] = run;
                Refine(static_cast<int>(d));
                covered = next;
            }
            path[last] = ordered[last];
            return CountShared(static_cast<int>(last), bound);
        }

        Walker(const Walker&) = delete;
        Walker& operator=(const Walker&) = delete;
        Walker(Walker&&) = delete;
        Walker& operator=(Walker&&) = delete;
        ~Walker() { Give(std::move(static_cast<WalkMemory&>(*this))); }

        const AxisSearch& search;
        std::array<int, CellSide + 1> sizes {}; // distinct syllables by level
        std::array<int, CellSide + 1> shares {}; // the syllables they stand for
        std::array<Span, CellSide> path {};
        std::size_t refined = 0; // the levels split by path[0 ..] so far
        Score best;
        std::atomic<int>* fewestSeen = nullptr; // shared by the walkers of the walk under way
    };

    static std::size_t Interval(int first, int last) { return static_cast<std::size_t>(first * CellSide + last); }

    // The rows of packed word word of each syllable through the fixed runs,
    // into mapped_ and packed_, their gaps into gaps and counted by row.
    void MapRows(const std::vector<Rows>& lines, const LineMap& map, std::size_t word, std::vector<Line>& gaps,
        std::array<long, CellSide>& gapsOfRow)
    {
        const std::size_t first = word * RowsPerWord;
        for (std::size_t s = 0; s < syllables_; ++s) {
            for (std::size_t r = first; r < first + RowsPerWord; ++r) {
                const Line line = map(lines[s][r]);
                mapped_[r * stride_ + s] = line;
                packed_[s][word] |= std::uint64_t {line} << ((r - first) * CellSide);
            }
        }
        for (std::size_t r = first; r < first + RowsPerWord; ++r) {
            LaneCounts counts;
            for (std::size_t s = r * stride_; s < (r + 1) * stride_; s += LaneCount) {
                const Lanes interior = LaneInterior(LoadLanes(mapped_.data() + s));
                StoreLanes(gaps.data() + s, interior);
                counts.Add(LanePopcount(LaneRunStarts(interior)));
            }
            gapsOfRow[r] = counts.Total();
        }
    }

    // Each syllable's mapped rows, fixed_ bits each, one after another in
    // the walk's order into packed_: the rows a walk decides first fill the
    // first words, so that the bounds deep in a walk read fewer words.
    void PackInWalkOrder()
    {
        const int unused = CellSide - fixed_;
        for (std::size_t s = 0; s < syllables_; ++s) {
            Packed rows {};
            for (std::size_t rank = 0; rank < order_.size(); ++rank) {
                PlaceRow(rows, rank, mapped_[static_cast<std::size_t>(order_[rank]) * stride_ + s] >> unused);
            }
            packed_[s] = rows;
        }
    }

    // The bits of packed_ that hold the rows not covered.
    Packed OpenRows(unsigned covered) const
    {
        Packed open {};
        for (std::size_t rank = 0; rank < order_.size(); ++rank) {
            if ((covered & 1U << order_[rank]) == 0) {
                PlaceRow(open, rank, (std::uint64_t {1} << fixed_) - 1);
            }
        }
        return open;
    }

    // ORs bits, a row of fixed_ bits, into words at the rank-th row's place.
    void PlaceRow(Packed& words, std::size_t rank, std::uint64_t bits) const
    {
        constexpr std::size_t WordBits = 64;
        const std::size_t at = rank * static_cast<std::size_t>(fixed_);
        words[at / WordBits] |= bits << (at % WordBits);
        if (at % WordBits + static_cast<std::size_t>(fixed_) > WordBits) {
            words[at / WordBits + 1] |= bits >> (WordBits - at % WordBits);
        }
    }

    void CountAcross(const std::vector<Rows>& across, const Runs& fixed)
    {
        std::vector<long> counts(LineValues);
        for (const Rows& columns : across) {
            for (const Span& run : fixed) {
                unsigned merged = 0;
                for (int c = run.first; c <= run.last; ++c) {
                    merged |= columns[static_cast<std::size_t>(c)];
                }
                for (int c = run.first; c <= run.last; ++c) {
                    for (unsigned gaps = Interior(columns[static_cast<std::size_t>(c)]); gaps != 0;) {
                        const unsigned rest = gaps & (gaps + (gaps & (~gaps + 1)));
                        const unsigned key = (gaps & ~rest) & ~merged;
                        if (key == 0) {
                            ++alwaysFused_;
                        } else {
                            ++counts[key];
                        }
                        gaps = rest;
                    }
                }
            }
        }
        for (unsigned key = 0; key < counts.size(); ++key) {
            if (counts[key] == 0) {
                continue;
            }
            Runs stretches;
            for (int row = 0; row < CellSide;) {
                int last = row;
                for (; last < CellSide && (key & Bit(last)) != 0; ++last) { }
                if (last > row) {
                    stretches.push_back({row, last - 1});
                }
                row = last + 1;
            }
            if (stretches.size() == 1) {
                const Span& only = stretches.front();
                for (int end = only.last + 1; end <= CellSide; ++end) {
                    acrossFrom_[static_cast<std::size_t>(only.first)][static_cast<std::size_t>(end)] += counts[key];
                }
            } else {
                scattered_.emplace_back(std::move(stretches), counts[key]);
            }
        }
    }

    // A gap across survives when a row run lies inside its key (its
    // background in the fixed run's OR), that is inside one stretch a to b
    // of the key's rows; there is one exactly when the first run starting
    // at a or after ends by b.
    long AcrossFused(const Runs& runs) const
    {
        std::array<int, CellSide> ends; // by row a: that run's last row, or CellSide if none
        ends.fill(CellSide);
        int next = CellSide;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            for (int row = run->first + 1; row <= run->last; ++row) {
                ends[static_cast<std::size_t>(row)] = next;
            }
            ends[static_cast<std::size_t>(run->first)] = run->last;
            next = run->last;
        }
        long fused = alwaysFused_;
        for (std::size_t row = 0; row < ends.size(); ++row) {
            fused += acrossFrom_[row][static_cast<std::size_t>(ends[row])];
        }
        for (const auto& [stretches, count] : scattered_) {
            const bool kept = std::any_of(stretches.begin(), stretches.end(),
                [&ends](const Span& stretch) { return ends[static_cast<std::size_t>(stretch.first)] <= stretch.last; });
            fused += kept ? 0 : count;
        }
        return fused;
    }

    // Greedily, the row that splits the syllables into the most classes
    // together with the rows before it: deciding the runs through such rows
    // first leaves few syllables equal early. A syllable alone in its class
    // stays one class whatever row comes next, so only those still equal to
    // another are counted and split (the same order, at a fraction of the
    // cost once most are alone). The members of a class are kept together,
    // so a row's classes are counted by marking each value with its class's
    // stamp in that pass: a value marked so already is no new class.
    void ChooseOrder()
    {
        Members members(syllables_);
        std::transform(distinct_.begin(), distinct_.end(), members.begin(), [](Id id) { return MemberOf(id, 0); });
        Members split(syllables_);
        std::vector<int> rounds(syllables_, 0); // by syllable: the rows it stayed equal to another through
        int equal = static_cast<int>(distinct_.size());
        int groups = 1;
        int share = 0;
        unsigned chosen = 0;
        // Mapped lines hold ink only in their first fixed_ bits.
        const int unused = CellSide - fixed_;
        std::vector<std::uint32_t> marks(std::size_t {1} << fixed_);
        std::uint32_t stamp = 0;
        for (int& next : order_) {
            // The classes each row would make; the first of the most is taken.
            // One thread counts them: waking others for each row's short
            // count cost them more than the count.
            std::array<int, CellSide> counts {};
            for (std::size_t row = 0; row < CellSide; ++row) {
                if ((chosen & 1U << row) != 0) {
                    counts[row] = -1;
                    continue;
                }
                const Line* values = ors_[Interval(static_cast<int>(row), static_cast<int>(row))].data();
                const std::uint32_t first = stamp + 1;
                stamp += static_cast<std::uint32_t>(groups);
                // Read once: the marks' stores might otherwise change them.
                const auto size = static_cast<std::size_t>(equal);
                const int shift = unused;
                const Member* in = members.data();
                std::uint32_t* mark = marks.data();
                int classesOfRow = 0;
                for (std::size_t j = 0; j < size; ++j) {
                    std::uint32_t& seen = mark[values[IdOf(in[j])] >> shift];
                    const std::uint32_t ofClass = first + GroupOf(in[j]);
                    classesOfRow += seen == ofClass ? 0 : 1;
                    seen = ofClass;
                }
                counts[row] = classesOfRow;
            }
            next = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
            chosen |= 1U << next;
            equal = walkers_[0]->Split(members.data(), equal, ors_[Interval(next, next)], split.data(), share);
            groups = GroupTogether(split, equal, members);
            for (std::size_t k = 0; k < static_cast<std::size_t>(equal); ++k) {
                ++rounds[IdOf(members[k])];
            }
        }
        // The walks meet first the syllables that stayed equal to another
        // longest, most likely to share a glyph whatever the runs: a bound
        // that passes its limit passes it sooner.
        std::stable_sort(
            distinct_.begin(), distinct_.end(), [&rounds](Id a, Id b) { return rounds[a] > rounds[b]; });
    }

    // The first size members of from into to, each group's members
    // together; returns one more than the largest group.
    static int GroupTogether(const Members& from, int size, Members& to)
    {
        const auto n = static_cast<std::size_t>(size);
        int groups = 0;
        for (std::size_t j = 0; j < n; ++j) {
            groups = std::max(groups, GroupOf(from[j]) + 1);
        }
        std::vector<std::size_t> at(static_cast<std::size_t>(groups) + 1, 0);
        for (std::size_t j = 0; j < n; ++j) {
            ++at[GroupOf(from[j]) + 1U];
        }
        std::partial_sum(at.begin(), at.end(), at.begin());
        for (std::size_t j = 0; j < n; ++j) {
            to[at[GroupOf(from[j])]++] = from[j];
        }
        return groups;
    }

    // Syllables whose mapped rows are all equal fall in one class whatever
    // the runs, so the walks split and count one of each, weighed by its
    // copies: the first of each in distinct_, their number in copies_.
    void FindDistinct()
    {
        // A walk's memory, lent while no walk runs.
        WalkMemory memory = WalkMemory::Take(syllables_);
        KeyTable& table = memory.table;
        table.Clear(syllables_);
        copies_.assign(syllables_, 0);
        for (std::size_t s = 0; s < syllables_; ++s) {
            const Packed& rows = packed_[s];
            std::uint64_t hash = 0;
            for (const std::uint64_t word : rows) {
                hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
            }
            KeyTable::Slot& slot = table.Find(static_cast<std::uint32_t>(hash >> 32), 0, static_cast<Id>(s),
                [&](Id first) { return packed_[first] == rows; });
            if (slot.count++ == 0) {
                distinct_.push_back(static_cast<Id>(s));
            }
            ++copies_[static_cast<std::size_t>(slot.id)];
        }
        WalkMemory::Give(std::move(memory));
    }

    // Runs in the order the walk decides them: each the run through the
    // first row of order_ that no run before it holds.
    Runs InWalkOrder(const Runs& runs) const
    {
        Runs ordered;
        unsigned covered = 0;
        for (const int row : order_) {
            if ((covered & 1U << row) == 0) {
                const Span& run = *std::find_if(
                    runs.begin(), runs.end(), [row](const Span& r) { return r.first <= row && row <= r.last; });
                ordered.push_back(run);
                covered |= Covering(run);
            }
        }
        return ordered;
    }

    // The rows of a run as plain bits.
    static unsigned Covering(const Span& run) { return (2U << run.last) - (1U << run.first); }

    // The stretches of rows not in covered, top to bottom (no more than
    // every other row).
    struct Stretches {
        std::array<Span, CellSide / 2> spans;
        std::size_t count = 0;
        const Span* begin() const { return spans.data(); }
        const Span* end() const { return spans.data() + count; }
    };

    static Stretches Uncovered(unsigned covered)
    {
        Stretches stretches;
        for (int r = 0; r < CellSide;) {
            for (; r < CellSide && (covered & 1U << r) != 0; ++r) { }
            const int first = r;
            for (; r < CellSide && (covered & 1U << r) == 0; ++r) { }
            if (r > first) {
                stretches.spans[stretches.count++] = {first, r - 1};
            }
        }
        return stretches;
    }

    // The fewest runs that can cover the rows not in covered.
    int Fewest(const Stretches& stretches) const
    {
        int fewest = 0;
        for (const Span& stretch : stretches) {
            fewest += (stretch.last - stretch.first + longest_) / longest_;
        }
        return fewest;
    }

    // Whether exactly runs runs can cover the rows not yet covered: no
    // fewer than the gaps between covered rows need, no more than rows.
    bool Coverable(unsigned covered, int runs) const
    {
        const Stretches stretches = Uncovered(covered);
        int rows = 0;
        for (const Span& stretch : stretches) {
            rows += stretch.last - stretch.first + 1;
        }
        return Fewest(stretches) <= runs && runs <= rows;
    }

    // The runs through the first undecided row of order_ that leave the
    // other undecided rows coverable by the left - 1 runs still to come, by
    // first row and from each the longest first (Descend relies on it).
    std::vector<Choice> Choices(unsigned covered, int left) const
    {
        const int row
            = *std::find_if(order_.begin(), order_.end(), [covered](int r) { return (covered & 1U << r) == 0; });
        int top = row;
        int bottom = row;
        for (; top > 0 && (covered & 1U << (top - 1)) == 0; --top) { }
        for (; bottom < CellSide - 1 && (covered & 1U << (bottom + 1)) == 0; ++bottom) { }
        std::vector<Choice> choices;
        for (int first = std::max(top, row - longest_ + 1); first <= row; ++first) {
            for (int last = std::min(bottom, first + longest_ - 1); last >= row; --last) {
                const unsigned now = covered | Covering({first, last});
                if (Coverable(now, left - 1)) {
                    choices.push_back({{first, last}, now});
                }
            }
        }
        return choices;
    }

    int count_;
    int fixed_; // the runs across
    int longest_;
    std::size_t syllables_;
    std::size_t stride_ = 0; // syllables_ rounded up to whole lanes
    std::vector<Line> mapped_; // each row through the fixed runs, by row
    std::vector<Packed> packed_; // the same, whole rows (for FindDistinct), then packed in the walk's order
    std::vector<Id> distinct_; // the first syllable of each set of equal packed_
    std::vector<int> copies_; // by syllable: for the first of a set, its size
    std::vector<Lines> ors_; // by interval: each syllable's OR of its mapped rows
    std::vector<long> along_; // by interval: the fused gaps of its rows
    // The gaps across by key: of keys of one stretch, by its first row a and
    // the last row of the first run from a (CellSide: none), those fused;
    // the keys of several stretches one by one.
    std::array<std::array<long, CellSide + 1>, CellSide> acrossFrom_ {};
    std::vector<std::pair<Runs, long>> scattered_;
    long alwaysFused_ = 0;
    std::array<int, CellSide> order_ {};
    std::vector<std::unique_ptr<Walker>> walkers_; // one a thread, made as needed
};

// The best runs along axis for fixed runs across it, from current.
Score BestAlong(Syllables::Axis axis, const std::vector<Rows>& glyphs, const std::vector<Rows>& transposed,
    const Runs& fixed, int count, const Runs& current)
{
    return axis == Syllables::Axis::Rows ? AxisSearch(glyphs, transposed, fixed, count).Best(current)
                                         : AxisSearch(transposed, glyphs, fixed, count).Best(current);
}

} // namespace

Syllables::Searched Syllables::SearchMerge(const CellSize& size) const
{
    Searched searched {{Method::Merge, DecimationRuns(size.height), DecimationRuns(size.width)}, {}};
    Plan& plan = searched.plan;
    // A step that changes nothing leaves runs that are best for each other.
    for (int step = 0;; ++step) {
        const bool rows = step % 2 == 0;
        Runs& current = rows ? plan.rows : plan.columns;
        Score best = rows ? BestAlong(Axis::Rows, glyphs_, transposed_, plan.columns, size.height, current)
                          : BestAlong(Axis::Columns, glyphs_, transposed_, plan.rows, size.width, current);
        const bool same = best.runs == current;
        current = std::move(best.runs);
        searched.figures.sharedGlyphs = best.shared;
        searched.figures.fusedGaps = best.fused;
        if (same && step > 0) {
            return searched;
        }
    }
}

Syllables::Searched Syllables::SearchAxis(Axis axis, const Runs& fixed, int count) const
{
    // The best is the same from any start: decimation's runs are one.
    Score best = BestAlong(axis, glyphs_, transposed_, fixed, count, DecimationRuns(count));
    Searched searched {{Method::Merge, fixed, fixed}, {best.shared, best.fused, 0}};
    (axis == Axis::Rows ? searched.plan.rows : searched.plan.columns) = std::move(best.runs);
    return searched;
}

} // namespace hangul
