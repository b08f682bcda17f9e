#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kiv {

// The product text in a library's buffer: up to its NUL, or all of it when there is none.
template <std::size_t N> std::string productText(const std::array<char, N>& buffer) {
    return {buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0')};
}

// Stores `text` in a library's buffer, cut so that a NUL always ends it.
template <std::size_t N> void storeProductText(std::string_view text, std::array<char, N>& buffer) {
    static_assert(N > 0);
    buffer.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), buffer.begin());
}

} // namespace kiv
