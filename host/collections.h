// Ordered lists and key-ordered maps with iterators that survive removing the element under
// them. A collection never deletes what a raw pointer element points to; owners that want the
// collection to own its elements store std::unique_ptr.
#pragma once

#include <cassert>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <utility>

namespace kestgagv {

namespace detail {
// What an iterator hands out for an element: the pointee for pointers, else the element.
template <class T>
struct Pointee {
  using type = T;
  static T* Get(T& v) { return &v; }
};
template <class U>
struct Pointee<U*> {
  using type = U;
  static U* Get(U*& v) { return v; }
};
template <class U>
struct Pointee<std::unique_ptr<U>> {
  using type = U;
  static U* Get(std::unique_ptr<U>& v) { return v.get(); }
};
}  // namespace detail

template <class T>
class TCoListIter;

// Ordered list of elements (pointers or values).
template <class T>
class TCoList {
 public:
  using Storage = std::list<T>;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  TCoList() = default;
  TCoList(const TCoList&) = default;
  TCoList& operator=(const TCoList&) = default;
  TCoList(TCoList&&) noexcept = default;
  TCoList& operator=(TCoList&&) noexcept = default;

  void Append(T value) { items_.push_back(std::move(value)); }
  void Prepend(T value) { items_.push_front(std::move(value)); }
  iterator InsertBefore(iterator where, T value) { return items_.insert(where, std::move(value)); }
  iterator Erase(iterator where) { return items_.erase(where); }
  void RemoveAll() { items_.clear(); }

  std::size_t Count() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  T& First() {
    assert(!items_.empty() && "First() of an empty list");
    return items_.front();
  }
  T& Last() {
    assert(!items_.empty() && "Last() of an empty list");
    return items_.back();
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  template <class Pred>
  iterator FindIf(Pred pred) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (pred(*it)) return it;
    }
    return items_.end();
  }

  // Splices an element out of `from` into this list at `where`, without copying it.
  void MoveFrom(TCoList& from, iterator element, iterator where) {
    items_.splice(where, from.items_, element);
  }
  void MoveToEnd(TCoList& from, iterator element) { MoveFrom(from, element, items_.end()); }
  // Exchanges the contents; iterators stay valid and follow their elements.
  void Swap(TCoList& other) { items_.swap(other.items_); }

 private:
  friend class TCoListIter<T>;
  Storage items_;
};

// A list of values; the host distinguishes it from a list of pointers by name only.
template <class T>
using TCoListV = TCoList<T>;

// Iterator over a TCoList. Next() steps to the following element; Remove() takes out the
// current element and leaves the iterator ready to continue with the one after it.
template <class T>
class TCoListIter {
 public:
  using Item = typename detail::Pointee<T>::type;

  TCoListIter() = default;
  explicit TCoListIter(const TCoList<T>* list) : list_(const_cast<TCoList<T>*>(list)) { Reset(); }

  void Reset() {
    if (list_ == nullptr) return;
    next_ = list_->items_.begin();
    cur_ = list_->items_.end();
  }
  // Steps and returns the element's pointee, or null at the end.
  Item* Next() {
    if (list_ == nullptr || next_ == list_->items_.end()) {
      if (list_ != nullptr) cur_ = list_->items_.end();
      return nullptr;
    }
    cur_ = next_++;
    return detail::Pointee<T>::Get(*cur_);
  }
  Item* Current() const {
    if (list_ == nullptr || cur_ == list_->items_.end()) return nullptr;
    return detail::Pointee<T>::Get(*cur_);
  }
  // Takes the current element out of the list and hands it to the caller.
  T Remove() {
    assert(list_ != nullptr && cur_ != list_->items_.end() && "Remove() without a current item");
    T out = std::move(*cur_);
    list_->items_.erase(cur_);
    cur_ = list_->items_.end();
    return out;
  }
  std::size_t Count() const { return list_ == nullptr ? 0 : list_->Count(); }

 private:
  TCoList<T>* list_ = nullptr;
  typename TCoList<T>::iterator next_{};
  typename TCoList<T>::iterator cur_{};
};

template <class K, class V>
class TCoMapIter;

// Map iterated in ascending key order.
template <class K, class V>
class TCoMap {
 public:
  using Storage = std::map<K, V>;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  // Enters or replaces the value under key; returns the stored value.
  V& Set(const K& key, V value) {
    return items_.insert_or_assign(key, std::move(value)).first->second;
  }
  V* Find(const K& key) {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second;
  }
  const V* Find(const K& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second;
  }
  bool Contains(const K& key) const { return items_.count(key) != 0; }
  // Takes the value out and hands it to the caller; a default value if absent.
  V Take(const K& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return V{};
    V out = std::move(it->second);
    items_.erase(it);
    return out;
  }
  bool Remove(const K& key) { return items_.erase(key) != 0; }
  void RemoveAll() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  iterator Erase(iterator where) { return items_.erase(where); }

 private:
  friend class TCoMapIter<K, V>;
  Storage items_;
};

template <class K, class V>
using TCoMapV = TCoMap<K, V>;

// Iterator over a TCoMap in ascending key order, surviving removal of the current entry.
template <class K, class V>
class TCoMapIter {
 public:
  TCoMapIter() = default;
  explicit TCoMapIter(TCoMap<K, V>* map) : map_(map) { Reset(); }
  void Reset() {
    if (map_ == nullptr) return;
    next_ = map_->items_.begin();
    cur_ = map_->items_.end();
  }
  // Steps to the next entry; false at the end.
  bool Next() {
    if (map_ == nullptr || next_ == map_->items_.end()) return false;
    cur_ = next_++;
    return true;
  }
  const K& Key() const { return cur_->first; }
  V& Value() const { return cur_->second; }
  V Remove() {
    assert(map_ != nullptr && cur_ != map_->items_.end() && "Remove() without a current entry");
    V out = std::move(cur_->second);
    map_->items_.erase(cur_);
    cur_ = map_->items_.end();
    return out;
  }

 private:
  TCoMap<K, V>* map_ = nullptr;
  typename TCoMap<K, V>::iterator next_{};
  typename TCoMap<K, V>::iterator cur_{};
};

}  // namespace kestgagv
