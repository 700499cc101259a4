/*
 * Counts the bytes libxml2 allocates through the four hooks passed to xmlMemSetup, and refuses any
 * request that would push the running total past the installed budget. Each block starts with a
 * header that records the requested size, so free and realloc can subtract exactly what was
 * counted. The budget, the running total, the peak and the refusal mark are process-wide atomics
 * that the public readers expose.
 */
#include "xml/XmlMemoryBudget.h"

#include <libxml/globals.h>
#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace brisolt {

namespace {

// Every block carries its size in a header of the platform's largest alignment, so that a free
// knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t)
                                    ? alignof(std::max_align_t)
                                    : sizeof(std::size_t);

// A budget of 0 means none is installed, so the readers report 0.
std::atomic<qint64> g_budget{0};
std::atomic<qint64> g_inUse{0};
std::atomic<qint64> g_peak{0};
std::atomic<bool> g_exceeded{false};

void* userPointer(void* block)
{
    return static_cast<char*>(block) + kHeader;
}

void* blockOf(void* user)
{
    return static_cast<char*>(user) - kHeader;
}

std::size_t sizeOf(void* user)
{
    std::size_t size;
    std::memcpy(&size, blockOf(user), sizeof size);
    return size;
}

bool reserve(std::size_t size)
{
    const qint64 amount = qint64(size);
    // Adds first and checks afterwards, so concurrent reservations see each other; one that goes
    // over backs out. With a budget of 100, 90 in use and a request of 20, now is 110, so 20 is
    // subtracted again and the mark is set.
    const qint64 now = g_inUse.fetch_add(amount) + amount;
    if (now > g_budget.load()) {
        g_inUse.fetch_sub(amount);
        g_exceeded.store(true);
        return false;
    }
    qint64 peak = g_peak.load();
    // Raises the peak only while now still exceeds it; a failed compare_exchange_weak reloads
    // peak.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return true;
}

void* countedMalloc(std::size_t size)
{
    // The budget is positive, so the size check keeps a huge size_t from turning negative in
    // qint64.
    if (size > std::size_t(g_budget.load()) || !reserve(size))
        return nullptr;
    void* block = std::malloc(size + kHeader);
    if (!block) {
        g_inUse.fetch_sub(qint64(size));
        g_exceeded.store(true);
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return userPointer(block);
}

void countedFree(void* user)
{
    if (!user)
        return;
    g_inUse.fetch_sub(qint64(sizeOf(user)));
    std::free(blockOf(user));
}

void* countedRealloc(void* user, std::size_t size)
{
    if (!user)
        return countedMalloc(size);
    const std::size_t old = sizeOf(user);
    // Only growth is reserved up front; a shrink is subtracted after realloc succeeds, because a
    // failed realloc keeps the old block and its count.
    if (size > old) {
        if (size > std::size_t(g_budget.load()) || !reserve(size - old))
            return nullptr;
    }
    void* block = std::realloc(blockOf(user), size + kHeader);
    if (!block) {
        if (size > old)
            g_inUse.fetch_sub(qint64(size - old));
        g_exceeded.store(true);
        return nullptr;
    }
    if (size < old)
        g_inUse.fetch_sub(qint64(old - size));
    std::memcpy(block, &size, sizeof size);
    return userPointer(block);
}

char* countedStrdup(const char* text)
{
    const std::size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(countedMalloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

} // namespace

bool installXmlMemoryBudget(qint64 bytes)
{
    if (bytes <= 0 || g_budget.load() != 0)
        return false;
    g_budget.store(bytes);
    return xmlMemSetup(&countedFree, &countedMalloc, &countedRealloc, &countedStrdup) == 0;
}

qint64 xmlMemoryBudget()
{
    return g_budget.load();
}

bool takeXmlMemoryBudgetExceeded()
{
    return g_exceeded.exchange(false);
}

qint64 xmlMemoryInUse()
{
    return g_budget.load() ? g_inUse.load() : 0;
}

qint64 xmlMemoryPeak()
{
    return g_budget.load() ? g_peak.load() : 0;
}

void resetXmlMemoryPeak()
{
    // Starts from current usage, not zero, because blocks still held stay counted.
    g_peak.store(g_inUse.load());
}

} // namespace brisolt
