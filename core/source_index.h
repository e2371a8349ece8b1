// The source list's records by name: open addressing over the list's own nodes, so that a wide
// dataset is indexed with one 16-byte slot per variable instead of a node allocation each.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "core/graph_data.h"

namespace kestgagv {

class SourceIndex {
 public:
  using Node = VarList::iterator;

  void reserve(std::size_t count);
  void clear();
  std::size_t size() const { return size_; }
  // The node of the record of exactly that name, or null.
  const Node* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Indexes the node under its record's name, in one probe; false (and nothing indexed) when
  // the name is indexed already.
  bool insert(Node node);
  void erase(std::string_view name);

 private:
  struct Slot {
    std::size_t hash = 0;  // 0: empty
    Node node{};
  };
  static std::size_t Hash(std::string_view name) {
    return std::hash<std::string_view>{}(name) | 1;  // never 0, the mark of an empty slot
  }
  static std::string_view NameAt(const Slot& slot) { return (*slot.node)->Name().str(); }
  void Grow(std::size_t capacity);

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t size_ = 0;
};

}  // namespace kestgagv
