#include "data/huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestgagv::data {

namespace {

std::size_t Rounded(std::size_t bytes) {
  return (bytes + kHugeBlock - 1) / kHugeBlock * kHugeBlock;
}

}  // namespace

#if defined(__linux__)

// Mapped on its own, so that it goes back to the system the moment it is freed (a server's
// closed sheets give back their columns), and aligned, so that every page of it can be huge.
void* AllocateHuge(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  // One huge page more than asked, so that an aligned stretch lies inside; the rest goes back.
  void* mapped = ::mmap(nullptr, size + kHugeBlock, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugeBlock - 1) / kHugeBlock * kHugeBlock;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kHugeBlock;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, size, MADV_HUGEPAGE);  // refused where there are none: small pages then
  return block;
}

void FreeHuge(void* block, std::size_t bytes) noexcept {
  ::munmap(block, Rounded(bytes));
}

#else

void* AllocateHuge(std::size_t bytes) {
  return ::operator new (Rounded(bytes), std::align_val_t{kHugeBlock});
}

void FreeHuge(void* block, std::size_t) noexcept {
  ::operator delete (block, std::align_val_t{kHugeBlock});
}

#endif

}  // namespace kestgagv::data
