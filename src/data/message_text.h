// The text of a message, held in place: a run reports its failure without
// the heap, so that a failure is told even where no allocation can succeed.
#ifndef DENSESCALE_DATA_MESSAGE_TEXT_H_
#define DENSESCALE_DATA_MESSAGE_TEXT_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number_io/contract.h"

namespace densescale {

// Up to `capacity` bytes of text; what would go past it is cut off. Every
// message a run makes fits: see the static_asserts where they are made.
class message_text {
 public:
  // Bytes held at most.
  static constexpr size_t capacity = 512;

  // The empty text. User-provided, so that `{}` leaves the bytes unset
  // rather than clearing all of them.
  message_text() {}
  // `text`, cut at capacity.
  message_text(std::string_view text) { append(text); }
  message_text(const char* text) : message_text(std::string_view(text)) {}

  // Precondition: `text` fits in what is left; where it does not (in a
  // release build), what does not fit is cut off.
  message_text& append(std::string_view text) {
    DENSESCALE_ASSERT(size_ + text.size() <= capacity);
    const size_t n = text.size() < capacity - size_ ? text.size() : capacity - size_;
    // An empty view may hold no address, which memcpy may not be given.
    if (n != 0) std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  message_text& append(const char* text) { return append(std::string_view(text)); }
  // Appends `number` in decimal, as "%lld" writes it.
  message_text& append(int64_t number) {
    char digits[24];
    const auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, number);
    return append(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  message_text& append(int32_t number) { return append(static_cast<int64_t>(number)); }

  std::string_view view() const { return {text_, size_}; }
  operator std::string_view() const { return view(); }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const message_text& a, const message_text& b) {
    return a.view() == b.view();
  }

 private:
  size_t size_ = 0;
  char text_[capacity];
};

// The text of `parts` (texts and integers) one after the other.
template <typename... types>
message_text compose(const types&... parts) {
  message_text text;
  (text.append(parts), ...);
  return text;
}

}  // namespace densescale

#endif  // DENSESCALE_DATA_MESSAGE_TEXT_H_
