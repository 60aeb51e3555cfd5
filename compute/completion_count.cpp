// The count of paths by families of completions (see completion_count.h).
#include "compute/completion_count.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace compute {

namespace {

template <int Words>
struct MaskHash {
  std::size_t operator()(const WideMask<Words>& mask) const {
    uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (uint64_t w : mask.words) hash = (hash ^ w) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(hash ^ (hash >> 31));
  }
};

template <int Words>
class CompletionCounter {
 public:
  using Mask = WideMask<Words>;

  CompletionCounter(const WideMaskRows<Words>& wins, int32_t n, const CompletionWatch& watch)
      : wins_(wins), binomials_(n), watch_(watch) {
    for (int32_t i = 1; i <= n; ++i) {
      wins_[static_cast<std::size_t>(i - 1)].for_each([&](int j) { losses_[static_cast<std::size_t>(j - 1)].add(i); });
    }
  }

  // Adds f(U)[t] to out[t] for t = 0 .. min(|U|, room).
  void add_into(const Mask& u, ExactCount* out, int room) {
    if ((++steps_ & kLookEvery) == 0 && watch_.look) watch_.look();
    const int size = u.count();
    if (size <= 1 || room <= 2) {
      close(u, size, out, room);
      return;
    }
    if (size < kRememberedFrom) {
      if (strict_hierarchy(u)) {
        add_all_subsets(size, out, room);
      } else {
        expand(u, out, room);
      }
      return;
    }
    // A larger set is looked up first: the look-up costs less than the test
    // of its hierarchy, and a set met once is mostly met again. A strict
    // hierarchy is remembered as no counts at all.
    const int covered = std::min(size, room);
    if (recall(u, size, covered, out)) return;
    if (strict_hierarchy(u)) {
      add_all_subsets(size, out, room);
      remember(u, {}, size);
      return;
    }
    std::vector<ExactCount> own(static_cast<std::size_t>(covered) + 1);
    const std::vector<Mask> parts = layers(u);
    if (parts.size() > 1) {
      multiply_parts(parts, own, room);
    } else {
      expand(u, own.data(), room);
    }
    while (own.size() > 1 && own.back() == 0) own.pop_back();
    for (std::size_t t = 0; t < own.size(); ++t) out[t] += own[t];
    remember(u, std::move(own), covered);
  }

 private:
  static constexpr uint64_t kLookEvery = (uint64_t{1} << 16) - 1;
  // Sets smaller than this are counted afresh each time: remembering them
  // costs more than it saves.
  static constexpr int kRememberedFrom = 12;
  static constexpr std::size_t kRememberedBytes = std::size_t{40} << 20;
  static constexpr int kNarrowSpecies = 64;

  // The paths of at most two more members, room <= 2 or |u| <= 1: the empty
  // one, the species, and the decided pairs inside u.
  void close(const Mask& u, int size, ExactCount* out, int room) const {
    out[0] += 1;
    if (room < 1 || size < 1) return;
    out[1] += static_cast<uint64_t>(size);
    if (room < 2 || size < 2) return;
    int64_t pairs = 0;
    u.for_each([&](int x) { pairs += u.count_common(wins_[static_cast<std::size_t>(x - 1)]); });
    out[2] += static_cast<uint64_t>(pairs);
  }

  // Every subset of a strict hierarchy of `size` species is a path.
  void add_all_subsets(int size, ExactCount* out, int room) const {
    const ExactCount* const row = binomials_.row(size);
    const int top = std::min(size, room);
    for (int t = 0; t <= top; ++t) out[t] += row[t];
  }

  // Adds the remembered counts of u, sizes 0..covered, to out; false when u
  // is not remembered as far.
  bool recall(const Mask& u, int size, int covered, ExactCount* out) const {
    const auto add = [&](const auto& entry) {
      if (entry.covered < covered) return false;
      if (entry.counts.empty()) add_all_subsets(size, out, covered);
      const std::size_t top = std::min(entry.counts.size(), static_cast<std::size_t>(covered) + 1);
      for (std::size_t t = 0; t < top; ++t) out[t] += entry.counts[t];
      return true;
    };
    if (size <= kNarrowSpecies) {
      const auto found = narrow_memo_.find(u);
      return found != narrow_memo_.end() && add(found->second);
    }
    const auto found = memo_.find(u);
    return found != memo_.end() && add(found->second);
  }

  // The memory for remembered sets stays bounded; past it the count goes on
  // exactly, only slower. The counts of a set of at most 64 species, below
  // C(64, 32) < 2^64, are kept in 64 bits: four times as many sets fit.
  // A count cut short is remembered with the sizes it covers, and replaced
  // when the set is met again with more room.
  void remember(const Mask& u, std::vector<ExactCount> counts, int covered) {
    if (remembered_bytes_ >= kRememberedBytes) return;
    constexpr std::size_t kEntryBytes = sizeof(Mask) + 64;
    if (u.count() <= kNarrowSpecies) {
      std::vector<uint64_t> narrow(counts.size());
      for (std::size_t t = 0; t < counts.size(); ++t) narrow[t] = static_cast<uint64_t>(counts[t]);
      remembered_bytes_ += narrow.size() * sizeof(uint64_t) + kEntryBytes;
      narrow_memo_.insert_or_assign(u, Remembered<uint64_t>{std::move(narrow), covered});
      return;
    }
    remembered_bytes_ += counts.size() * sizeof(ExactCount) + kEntryBytes;
    memo_.insert_or_assign(u, Remembered<ExactCount>{std::move(counts), covered});
  }

  // The layers of u from the top: u splits into layers when every species
  // of a layer beats every species of the layers below it. A path of u is
  // then any union of paths, one from each layer (the empty one included),
  // so the counts of u are the product of the layers' counts as
  // polynomials in the size. Sorted by their wins inside u, the species of
  // a higher layer all come before those of a lower one (each beats every
  // species below, and so wins more), so the splits are among the points of
  // that order where every species before beats every species after.
  std::vector<Mask> layers(const Mask& u) const {
    std::vector<std::pair<int, int>> ranked;  // (-wins inside u, species)
    u.for_each([&](int x) { ranked.emplace_back(-u.count_common(wins_[static_cast<std::size_t>(x - 1)]), x); });
    std::sort(ranked.begin(), ranked.end());
    std::vector<Mask> parts;
    Mask above;   // the species before the point
    Mask below = u;
    Mask part;
    // Pairs (before, after) in which the species before beats the one after.
    int64_t beating = 0;
    int64_t before = 0;
    for (const auto& [minus_wins, x] : ranked) {
      const Mask& beaten = wins_[static_cast<std::size_t>(x - 1)];
      below.remove(x);
      // x leaves those after the point: the pairs of the species before it
      // with x go, and those of x with the species still after come.
      beating -= above.count_common(losses_[static_cast<std::size_t>(x - 1)]);
      beating += below.count_common(beaten);
      above.add(x);
      part.add(x);
      ++before;
      if (beating == before * (static_cast<int64_t>(below.count()))) {
        parts.push_back(part);
        part = Mask{};
      }
    }
    return parts;
  }

  // own = the product of the counts of the parts, own holding min(|u|,
  // room) + 1 terms: the product is cut at that degree.
  void multiply_parts(const std::vector<Mask>& parts, std::vector<ExactCount>& own, int room) {
    const std::size_t top = own.size() - 1;
    own.assign(own.size(), 0);
    own[0] = 1;
    std::size_t degree = 0;
    std::vector<ExactCount> factor;
    for (const Mask& part : parts) {
      const std::size_t size = static_cast<std::size_t>(part.count());
      if (size == 1) {
        // Times 1 + x.
        degree = std::min(degree + 1, top);
        for (std::size_t t = degree; t >= 1; --t) own[t] += own[t - 1];
        continue;
      }
      const std::size_t factor_top = std::min(size, top);
      factor.assign(factor_top + 1, 0);
      add_into(part, factor.data(), room);
      const std::size_t product_top = std::min(degree + factor_top, top);
      std::vector<ExactCount> product(product_top + 1);
      for (std::size_t a = 0; a <= degree; ++a) {
        if (own[a] == 0) continue;
        for (std::size_t b = 0; b <= factor_top && a + b <= product_top; ++b) product[a + b] += own[a] * factor[b];
      }
      degree = product_top;
      std::copy(product.begin(), product.end(), own.begin());
    }
  }

  // The empty set, then every top species x with the paths below it. The
  // outermost set expanded is the one whose branches report the progress:
  // each pair (x, y) of x and a species y it beats is one branch, finished
  // when the paths below y are counted (or all of x's at once, when the set
  // below x is counted without being expanded).
  void expand(const Mask& u, ExactCount* out, int room) {
    out[0] += 1;
    const bool watched = watch_.progress && !watching_;
    if (watched) {
      watching_ = true;
      watched_depth_ = depth_;
      u.for_each([&](int x) { branches_ += u.count_common(wins_[static_cast<std::size_t>(x - 1)]); });
      watch_.progress(0, branches_);
    }
    const bool second = watching_ && depth_ == watched_depth_ + 1;
    ++depth_;
    u.for_each([&](int x) {
      const Mask below = u & wins_[static_cast<std::size_t>(x - 1)];
      if (watched) {
        branch_end_ = finished_ + below.count();
        add_into(below, out + 1, room - 1);
        finished_ = branch_end_;
        watch_.progress(finished_, branches_);
        return;
      }
      add_into(below, out + 1, room - 1);
      if (second && finished_ < branch_end_) {
        ++finished_;
        watch_.progress(finished_, branches_);
      }
    });
    --depth_;
  }

  // Whether the wins inside u order it as one strict hierarchy: the numbers
  // of wins inside u all differ, so they are 0 .. |u| - 1 and account for a
  // decided pair each.
  bool strict_hierarchy(const Mask& u) const {
    WideMask<kMaxWideWords> seen;
    bool distinct = true;
    u.for_each([&](int x) {
      if (!distinct) return;
      const int wins_inside = u.count_common(wins_[static_cast<std::size_t>(x - 1)]);
      if (seen.has(wins_inside + 1)) distinct = false;
      seen.add(wins_inside + 1);
    });
    return distinct;
  }

  template <class Count>
  struct Remembered {
    std::vector<Count> counts;  // none: a strict hierarchy
    int covered = 0;            // the sizes 0..covered are counted
  };

  const WideMaskRows<Words>& wins_;
  WideMaskRows<Words> losses_{};  // bit i-1 of losses_[j-1]: species i beats species j
  BinomialTable binomials_;
  const CompletionWatch& watch_;
  std::unordered_map<Mask, Remembered<uint64_t>, MaskHash<Words>> narrow_memo_;
  std::unordered_map<Mask, Remembered<ExactCount>, MaskHash<Words>> memo_;
  std::size_t remembered_bytes_ = 0;
  uint64_t steps_ = 0;
  // The progress: the depth of expansions under way, that of the watched
  // set, its branches in all and finished, and the end of the branches of
  // the top species under way.
  int depth_ = 0;
  int watched_depth_ = 0;
  bool watching_ = false;
  int64_t branches_ = 0;
  int64_t finished_ = 0;
  int64_t branch_end_ = 0;
};

}  // namespace

template <int Words>
std::vector<ExactCount> paths_by_size(const WideMaskRows<Words>& wins, int32_t n, const CompletionWatch& watch) {
  const int32_t species = n < 0 ? 0 : n;
  const int32_t room = std::min(species, std::max(watch.most_members, 0));
  std::vector<ExactCount> sizes(static_cast<std::size_t>(room) + 1);
  CompletionCounter<Words> counter(wins, species, watch);
  counter.add_into(WideMask<Words>::up_to(species), sizes.data(), room);
  return sizes;
}

template std::vector<ExactCount> paths_by_size(const WideMaskRows<1>&, int32_t, const CompletionWatch&);
template std::vector<ExactCount> paths_by_size(const WideMaskRows<2>&, int32_t, const CompletionWatch&);
template std::vector<ExactCount> paths_by_size(const WideMaskRows<3>&, int32_t, const CompletionWatch&);
template std::vector<ExactCount> paths_by_size(const WideMaskRows<4>&, int32_t, const CompletionWatch&);

}  // namespace compute
