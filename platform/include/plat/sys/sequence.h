// One process-wide sequence of numbers, so that entries of separate logs (message spies, the host's call
// records and its service logs) can be put in the order they were made.
//
// NextSequence() answers 1, 2, 3, ... across every thread and every library of the process; no two calls
// answer the same number. A SequencedLog<T> is a vector of entries that numbers each entry as it is
// added; it reads like the std::vector<T> it replaces (push_back, size, [], iteration, comparison with a
// std::vector<T>) and answers each entry's number with seq(i).
#pragma once

#include <plat/base/export.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace plat {

PLAT_API uint64_t NextSequence();

template <class T>
class SequencedLog {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;
  using reverse_iterator = typename std::vector<T>::reverse_iterator;
  using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

  SequencedLog() = default;
  // Entries numbered in list order.
  SequencedLog(std::initializer_list<T> entries) {
    for (const T& e : entries) push_back(e);
  }

  void push_back(const T& e) { add(e); }
  void push_back(T&& e) { add(std::move(e)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return add(T(std::forward<Args>(args)...));
  }
  void pop_back() {
    items_.pop_back();
    seqs_.pop_back();
  }
  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const auto a = first - items_.cbegin(), b = last - items_.cbegin();
    seqs_.erase(seqs_.begin() + a, seqs_.begin() + b);
    return items_.erase(first, last);
  }
  void clear() {
    items_.clear();
    seqs_.clear();
  }
  void reserve(size_t n) {
    items_.reserve(n);
    seqs_.reserve(n);
  }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T& at(size_t i) { return items_.at(i); }
  const T& at(size_t i) const { return items_.at(i); }
  T& front() { return items_.front(); }
  const T& front() const { return items_.front(); }
  T& back() { return items_.back(); }
  const T& back() const { return items_.back(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const_iterator cbegin() const { return items_.cbegin(); }
  const_iterator cend() const { return items_.cend(); }
  reverse_iterator rbegin() { return items_.rbegin(); }
  reverse_iterator rend() { return items_.rend(); }
  const_reverse_iterator rbegin() const { return items_.rbegin(); }
  const_reverse_iterator rend() const { return items_.rend(); }

  // Entry i's number in the process-wide sequence.
  uint64_t seq(size_t i) const { return seqs_.at(i); }
  const std::vector<uint64_t>& seqs() const { return seqs_; }
  // The entries alone.
  const std::vector<T>& items() const { return items_; }
  operator const std::vector<T>&() const { return items_; }

  // Entries compare by their values; the numbers are left out.
  friend bool operator==(const SequencedLog& a, const SequencedLog& b) { return a.items_ == b.items_; }
  friend bool operator==(const SequencedLog& a, const std::vector<T>& b) { return a.items_ == b; }

 private:
  template <class U>
  T& add(U&& e) {
    items_.push_back(std::forward<U>(e));
    seqs_.push_back(NextSequence());
    return items_.back();
  }
  std::vector<T> items_;
  std::vector<uint64_t> seqs_;
};

}  // namespace plat
