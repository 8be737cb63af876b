// A fixed-length vector whose every index is tested, in every build: an index outside
// 0..length-1 is a programmer's mistake, reported on standard error, and ends the process
// with status 1 at once rather than reading or writing memory that is not the vector's.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

template <typename T>
class checkedvector {
 public:
  checkedvector() = default;
  // n elements; their values are unspecified until assigned (here: value-initialised).
  explicit checkedvector(int n) : items_(Size(n)) {}
  checkedvector(int n, const T& value) : items_(Size(n), value) {}

  int length() const { return static_cast<int>(items_.size()); }

  T& operator[](int k) {
    Check(k);
    return items_[static_cast<std::size_t>(k)];
  }
  const T& operator[](int k) const {
    Check(k);
    return items_[static_cast<std::size_t>(k)];
  }

  // Elements first to last, both included, as a plain span: both ends are tested here, as an
  // index is, so a loop over the span needs no test an element. Empty when last < first.
  std::span<T> Span(int first, int last) {
    Check(first);
    Check(last);
    return {items_.data() + first, SpanLength(first, last)};
  }
  std::span<const T> Span(int first, int last) const {
    Check(first);
    Check(last);
    return {items_.data() + first, SpanLength(first, last)};
  }

 private:
  static std::size_t Size(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
  static std::size_t SpanLength(int first, int last) {
    return last >= first ? static_cast<std::size_t>(last - first) + 1 : 0;
  }

  void Check(int k) const {
    if (k < 0 || k >= length()) {
      // stdio, not iostreams: the browser page would carry iostreams' locale code for this line.
      std::fprintf(stderr, "Illegal vector index: %d max index = %d\n", k, length() - 1);
      std::exit(1);
    }
  }

  std::vector<T> items_;
};
