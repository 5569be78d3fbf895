// The times of a session's questions, in the room of one pointer: a history of a million
// sessions holds five lists per session, most of them empty once a session is old, where a
// std::vector would take 24 bytes each. TimeView reads either kind of list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace dual_task {

class TimeList {
 public:
  TimeList() = default;
  TimeList(std::initializer_list<int> values) { assign(values.begin(), values.end()); }
  TimeList(const std::vector<int>& values) {  // NOLINT(google-explicit-constructor)
    assign(values.data(), values.data() + values.size());
  }
  TimeList(const TimeList& other) { assign(other.begin(), other.end()); }
  TimeList(TimeList&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  TimeList& operator=(const TimeList& other) {
    if (this != &other) {
      TimeList copy(other);
      swap(copy);
    }
    return *this;
  }
  TimeList& operator=(TimeList&& other) noexcept {
    TimeList gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~TimeList() { delete[] p_; }

  void swap(TimeList& other) noexcept { std::swap(p_, other.p_); }

  std::size_t size() const { return p_ ? static_cast<std::size_t>(p_[0]) : 0; }
  std::size_t capacity() const { return p_ ? static_cast<std::size_t>(p_[1]) : 0; }
  bool empty() const { return size() == 0; }
  const int* data() const { return p_ ? p_ + HEAD : nullptr; }
  int* data() { return p_ ? p_ + HEAD : nullptr; }
  const int* begin() const { return data(); }
  const int* end() const { return data() + size(); }
  int* begin() { return data(); }
  int* end() { return data() + size(); }
  int operator[](std::size_t i) const { return data()[i]; }
  int& operator[](std::size_t i) { return data()[i]; }

  void push_back(int value) {
    if (size() == capacity()) reserve(capacity() < 8 ? 8 : capacity() * 2);
    p_[HEAD + p_[0]] = value;
    ++p_[0];
  }
  void reserve(std::size_t room) {
    if (room > capacity()) grow_to(room);
  }
  void shrink_to_fit() {
    if (empty()) {
      clear();
    } else if (capacity() > size()) {
      grow_to(size());
    }
  }
  // Lets the room go as well as the times.
  void clear() {
    delete[] p_;
    p_ = nullptr;
  }

  friend bool operator==(const TimeList& a, const TimeList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator!=(const TimeList& a, const TimeList& b) { return !(a == b); }

 private:
  // p_[0] is the count and p_[1] the room; the times follow.
  static constexpr std::size_t HEAD = 2;

  void assign(const int* first, const int* last) {
    clear();
    if (first == last) return;
    grow_to(static_cast<std::size_t>(last - first));
    std::copy(first, last, p_ + HEAD);
    p_[0] = static_cast<int>(last - first);
  }
  void grow_to(std::size_t room) {
    int* p = new int[HEAD + room];
    const std::size_t n = size();
    p[0] = static_cast<int>(n);
    p[1] = static_cast<int>(room);
    if (n > 0) std::copy(begin(), end(), p + HEAD);
    delete[] p_;
    p_ = p;
  }

  int* p_ = nullptr;
};

// A list of times read in place, from a TimeList or a std::vector<int>.
class TimeView {
 public:
  TimeView(const TimeList& v)  // NOLINT(google-explicit-constructor)
      : first_(v.data()), size_(v.size()) {}
  TimeView(const std::vector<int>& v)  // NOLINT(google-explicit-constructor)
      : first_(v.data()), size_(v.size()) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const int* begin() const { return first_; }
  const int* end() const { return first_ + size_; }
  int operator[](std::size_t i) const { return first_[i]; }

 private:
  const int* first_;
  std::size_t size_;
};

}  // namespace dual_task
