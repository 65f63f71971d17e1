// Counts the process's heap allocations (operator new is replaced in alloc_counter.cpp).
#pragma once

#include <cstdint>

std::uint64_t allocation_count() noexcept;
