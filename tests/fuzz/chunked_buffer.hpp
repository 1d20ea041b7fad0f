// Fuzzing helper: a lexing buffer that hands out a text in pieces of a few bytes, so that tokens
// and comments straddle the pieces.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "io/lexer.hpp"

namespace ChunkedBuffer {

// Needs: text to outlive the buffer.  Returns a buffer named name reading text chunk bytes at a
// time.
inline Lexer::Buffer chunked(std::string_view text, size_t chunk, const std::string& name) {
  auto at = std::make_shared<size_t>(0);
  return Lexer::Buffer(
      [text, chunk, at](char* dest, size_t room) {
        size_t n = std::min({room, chunk, text.size() - *at});
        std::copy_n(text.data() + *at, n, dest);
        *at += n;
        return n;
      },
      name);
}

}  // namespace ChunkedBuffer
