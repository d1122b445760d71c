#include "tests/support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace memlens::testing {

namespace {

std::atomic<std::size_t> failing_above{0};
std::atomic<long> allocations_before_failure{0};
std::atomic<long> counted{0};

void* allocate(std::size_t size) {
    counted.fetch_add(1, std::memory_order_relaxed);
    const std::size_t above = failing_above.load(std::memory_order_relaxed);
    if (above != 0 && size > above) {
        throw std::bad_alloc();
    }
    // Exactly one thread takes the count from 1 to 0.
    if (allocations_before_failure.load(std::memory_order_relaxed) > 0 &&
        allocations_before_failure.fetch_sub(1) == 1) {
        throw std::bad_alloc();
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

void fail_allocations_above(std::size_t size) {
    failing_above = size;
}

void fail_allocation_number(long count) {
    allocations_before_failure = count;
}

long allocations_counted() {
    return counted.exchange(0);
}

}  // namespace memlens::testing

void* operator new(std::size_t size) {
    return memlens::testing::allocate(size);
}

void* operator new[](std::size_t size) {
    return memlens::testing::allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
