// The count of paths by families of completions (see completion_count.h).
#include "compute/completion_count.h"

#include <cstddef>
#include <unordered_map>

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

  CompletionCounter(const WideMaskRows<Words>& wins, int32_t n, const std::function<void()>& look)
      : wins_(wins), binomials_(n), look_(look) {}

  // Adds f(U)[t] to out[t] for t = 0 .. |U|.
  void add_into(const Mask& u, ExactCount* out) {
    if ((++steps_ & kLookEvery) == 0 && look_) look_();
    const int size = u.count();
    if (size <= 1) {
      out[0] += 1;
      if (size == 1) out[1] += 1;
      return;
    }
    if (strict_hierarchy(u)) {
      const ExactCount* const row = binomials_.row(size);
      for (int t = 0; t <= size; ++t) out[t] += row[t];
      return;
    }
    if (size < kRememberedFrom) {
      expand(u, out);
      return;
    }
    const auto found = memo_.find(u);
    if (found != memo_.end()) {
      const std::vector<ExactCount>& known = found->second;
      for (std::size_t t = 0; t < known.size(); ++t) out[t] += known[t];
      return;
    }
    std::vector<ExactCount> own(static_cast<std::size_t>(size) + 1);
    expand(u, own.data());
    while (own.size() > 1 && own.back() == 0) own.pop_back();
    for (std::size_t t = 0; t < own.size(); ++t) out[t] += own[t];
    // The memory for remembered sets stays bounded; past it the count goes
    // on exactly, only slower.
    if (remembered_bytes_ < kRememberedBytes) {
      remembered_bytes_ += own.size() * sizeof(ExactCount) + sizeof(Mask) + 64;
      memo_.emplace(u, std::move(own));
    }
  }

 private:
  static constexpr uint64_t kLookEvery = (uint64_t{1} << 16) - 1;
  // Sets smaller than this are counted afresh each time: remembering them
  // costs more than it saves.
  static constexpr int kRememberedFrom = 12;
  static constexpr std::size_t kRememberedBytes = std::size_t{24} << 20;

  // The empty set, then every top species x with the paths below it.
  void expand(const Mask& u, ExactCount* out) {
    out[0] += 1;
    u.for_each([&](int x) { add_into(u & wins_[static_cast<std::size_t>(x - 1)], out + 1); });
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

  const WideMaskRows<Words>& wins_;
  BinomialTable binomials_;
  const std::function<void()>& look_;
  std::unordered_map<Mask, std::vector<ExactCount>, MaskHash<Words>> memo_;
  std::size_t remembered_bytes_ = 0;
  uint64_t steps_ = 0;
};

}  // namespace

template <int Words>
std::vector<ExactCount> paths_by_size(const WideMaskRows<Words>& wins, int32_t n, const std::function<void()>& look) {
  std::vector<ExactCount> sizes(static_cast<std::size_t>(n < 0 ? 0 : n) + 1);
  CompletionCounter<Words> counter(wins, n, look);
  counter.add_into(WideMask<Words>::up_to(n), sizes.data());
  return sizes;
}

template std::vector<ExactCount> paths_by_size(const WideMaskRows<1>&, int32_t, const std::function<void()>&);
template std::vector<ExactCount> paths_by_size(const WideMaskRows<2>&, int32_t, const std::function<void()>&);
template std::vector<ExactCount> paths_by_size(const WideMaskRows<3>&, int32_t, const std::function<void()>&);
template std::vector<ExactCount> paths_by_size(const WideMaskRows<4>&, int32_t, const std::function<void()>&);

}  // namespace compute
