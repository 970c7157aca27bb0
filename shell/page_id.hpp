#pragma once

#include <cstdint>

namespace norvak::shell {

// Which page of a web view something belongs to: each document the view
// commits gets the next number, from 1; 0 is before the first. An answer
// for a page is dropped once its view shows another.
using PageId = std::uint64_t;

} // namespace norvak::shell
