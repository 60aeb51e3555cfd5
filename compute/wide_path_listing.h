// The listing of the strongly transitive paths of a community of more than 32
// species, from its decided wins (wide_wins.h), in the order of the set walk:
// lexicographic order of the increasing species lists, each set right after
// the set it extends, each path handed over in dominance order.
//
// For the set S under way the walk keeps the species after its last member
// that extend it. A species y extends S when it is decided against every
// member and fits one slot of S's order: the members it beats are S's lowest
// ones, as many as it beats. Two species x, y that both extend S extend it
// together exactly when they are decided and the one that wins has at least
// the other's slot, so the extensions of S + x come from those of S without a
// test of the whole set.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "compute/length_limit.h"
#include "compute/path_counting.h"
#include "compute/wide_mask.h"

namespace compute {

// Lists the paths of the n species (2 to 64 x Words) whose wins are given,
// until the listener (see PathListener in path_counting.h: it receives the
// species in dominance order and their number, and may return false to stop)
// asks to stop. Returns false when it did, true when every path was listed.
// With a `longest` length L only the paths of lengths 1..L are listed, in the
// same order, and no larger set is formed.
template <int Words, class Listener>
bool list_wide_paths(const WideMaskRows<Words>& wins, int32_t n, Listener&& listen, int32_t longest = kEveryLength) {
  const int32_t deepest = most_members(longest);
  using Mask = WideMask<Words>;
  const Mask inside = Mask::up_to(n);
  // The losses: bit j-1 of losses[i-1] when species j beats species i.
  WideMaskRows<Words> losses{};
  for (int32_t i = 1; i <= n; ++i) {
    wins[static_cast<std::size_t>(i - 1)].for_each([&](int j) { losses[static_cast<std::size_t>(j - 1)].add(i); });
  }
  // Per level k (members of the set): its last member, its members and the
  // species after the last member that extend it.
  std::array<int32_t, kMaxHugeSpecies + 1> last{};
  std::array<Mask, kMaxHugeSpecies + 1> members{};
  std::array<Mask, kMaxHugeSpecies + 1> pending{};
  std::array<int32_t, kMaxHugeSpecies> order{};
  // The slot of y in the set of level k: how many of its members y beats.
  const auto slot = [&](int k, int y) { return members[k].count_common(wins[static_cast<std::size_t>(y - 1)]); };
  const auto tell = [&](int k) {
    // In a strict hierarchy of k species the one ranked r-th (from 0) beats
    // k - 1 - r of the others.
    members[k].for_each([&](int s) { order[static_cast<std::size_t>(k - 1 - slot(k, s))] = s; });
    return detail::tell(listen, order, k);
  };
  for (int32_t first = 1; first <= n - 1; ++first) {
    const Mask& beaten = wins[static_cast<std::size_t>(first - 1)];
    members[1] = Mask{};
    members[1].add(first);
    last[1] = first;
    pending[1] = (beaten | losses[static_cast<std::size_t>(first - 1)]) & inside & species_after<Words>(first);
    int k = 1;
    while (k >= 1) {
      if (pending[k].empty()) {
        --k;
        continue;
      }
      const int x = pending[k].first();
      pending[k].remove(x);
      members[k + 1] = members[k];
      members[k + 1].add(x);
      last[k + 1] = x;
      // The later extensions of the set that y and x both extend.
      const int slot_x = slot(k, x);
      const Mask& x_beats = wins[static_cast<std::size_t>(x - 1)];
      const Mask& x_loses = losses[static_cast<std::size_t>(x - 1)];
      Mask together;
      if (k + 1 < deepest) {
        (pending[k] & (x_beats | x_loses)).for_each([&](int y) {
          const int slot_y = slot(k, y);
          if (x_beats.has(y) ? slot_y <= slot_x : slot_x <= slot_y) together.add(y);
        });
      }
      pending[k + 1] = together;
      ++k;
      if (!tell(k)) return false;
    }
  }
  return true;
}

}  // namespace compute
