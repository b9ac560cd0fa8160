// An output buffer that puts two blanks before every line written through it: the lines under a step's
// heading, in the trip and in the demo's other steps alike.
#pragma once

#include <streambuf>

namespace host::scenario {

class IndentingBuffer final : public std::streambuf {
 public:
  explicit IndentingBuffer(std::streambuf* to) : to_(to) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (at_line_start_ && ch != '\n' && to_->sputn("  ", 2) != 2) return traits_type::eof();
    at_line_start_ = ch == '\n';
    return to_->sputc(ch);
  }
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  bool at_line_start_ = true;
};

}  // namespace host::scenario
