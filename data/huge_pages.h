// Column-sized blocks in huge pages. A pass over tens of millions of cases touches each page of
// its working vectors once; with 2 MB pages that is 512 times fewer page faults and TLB misses
// than with 4 KB ones. Blocks of at least kHugeBlock bytes are mapped on their own, aligned and
// marked for huge pages (a hint: where the system keeps them off, they come in small pages);
// smaller ones come from the heap as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace kestgagv::data {

inline constexpr std::size_t kHugeBlock = std::size_t{2} << 20;

// A block of `bytes` (at least kHugeBlock), aligned to kHugeBlock; throws std::bad_alloc.
void* AllocateHuge(std::size_t bytes);
void FreeHuge(void* block, std::size_t bytes) noexcept;

template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() noexcept = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < kHugeBlock) return std::allocator<T>().allocate(n);
    return static_cast<T*>(AllocateHuge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kHugeBlock) {
      std::allocator<T>().deallocate(p, n);
    } else {
      FreeHuge(p, n * sizeof(T));
    }
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector of one element a case.
template <class T>
using CaseVector = std::vector<T, HugePageAllocator<T>>;
using CaseDoubles = CaseVector<double>;
using CaseCodes = CaseVector<std::uint32_t>;

}  // namespace kestgagv::data
