/*
 * Implements the name index as linear probing over a power-of-two slot table kept at most half
 * full, where a hash of 0 marks an empty slot and removal shifts records back instead of leaving
 * marks.
 */
#include "core/source_index.h"

namespace kestgagv {

void SourceIndex::reserve(std::size_t count) {
  // The capacity is the smallest power of two from 16 up that holds twice the count: a count of 20
  // gives 16, then 32, then 64; the table is never shrunk here.
  std::size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  if (capacity > slots_.size()) Grow(capacity);
}

void SourceIndex::clear() {
  slots_.clear();
  size_ = 0;
}

void SourceIndex::Grow(std::size_t capacity) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.resize(capacity);
  const std::size_t mask = capacity - 1;
  for (const Slot& s : old) {
    // Each occupied slot is probed into the new table; the search ends because the table has free
    // slots.
    if (s.hash == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].hash != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

const SourceIndex::Node* SourceIndex::find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const std::size_t hash = Hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.hash == 0) return nullptr;
    if (s.hash == hash && NameAt(s) == name) return &s.node;
  }
}

bool SourceIndex::insert(Node node) {
  // Growing before the probe keeps at least half the slots empty, so every probe loop reaches an
  // empty slot.
  if (2 * (size_ + 1) > slots_.size()) Grow(slots_.empty() ? 16 : 2 * slots_.size());
  const std::string_view name = (*node)->Name().str();
  const std::size_t hash = Hash(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].hash != 0; i = (i + 1) & mask) {
    if (slots_[i].hash == hash && NameAt(slots_[i]) == name) return false;
  }
  slots_[i] = Slot{hash, node};
  ++size_;
  return true;
}

void SourceIndex::erase(std::string_view name) {
  if (slots_.empty()) return;
  const std::size_t hash = Hash(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (true) {
    if (slots_[i].hash == 0) return;
    if (slots_[i].hash == hash && NameAt(slots_[i]) == name) break;
    i = (i + 1) & mask;
  }
  // Backward shift: the slots after the gap that belong at or before it move into it, so that
  // every probe still finds its record without a mark of removal.
  std::size_t gap = i;
  for (std::size_t j = (i + 1) & mask; slots_[j].hash != 0; j = (j + 1) & mask) {
    const std::size_t home = slots_[j].hash & mask;
    // A record stays when its home lies cyclically in (gap, j], since its probe still reaches it;
    // otherwise it fills the gap, and the second form covers j having wrapped past the end.
    const bool between = gap <= j ? (home > gap && home <= j) : (home > gap || home <= j);
    if (!between) {
      slots_[gap] = slots_[j];
      gap = j;
    }
  }
  slots_[gap] = Slot{};
  --size_;
}

}  // namespace kestgagv
