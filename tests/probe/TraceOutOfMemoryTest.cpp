// A trace drawn while the heap refuses larger blocks: the probe keeps its
// previous trace (so that the next pass can erase it) and no exception
// leaves the drawing pass. This executable replaces the global allocation
// functions, so it is a test program of its own.
#include "PrivateState.h"

#include <Bitmap.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Allocations of at least this many bytes fail while it is not 0.
thread_local size_t gRefuseFrom = 0;

void* Allocate(size_t size)
{
    if (gRefuseFrom != 0 && size >= gRefuseFrom)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

TEST(TraceOutOfMemory, APolygonThatCannotBeBuiltKeepsThePreviousTrace)
{
    Probe::ProbeFrame = BRect(0, 0, 291, 20);
    auto probe = std::make_unique<Probe>("p", 16);
    BBitmap bitmap(BRect(0, 0, 200, 40), B_RGB32, true, true);
    auto* target = new BView(bitmap.Bounds(), "target", 0, B_WILL_DRAW);
    bitmap.AddChild(target);
    bitmap.Lock();
    probe->AddValue(1);
    probe->AddValue(2);
    probe->DodrawOsci(target);
    const BPolygon* previous = ProbeInspector(*probe).Trace();
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(previous->CountPoints(), 199);

    probe->AddValue(3);
    // The 199 points of the new polygon need 1592 bytes.
    gRefuseFrom = 1024;
    EXPECT_NO_THROW(probe->DodrawOsci(target));
    gRefuseFrom = 0;
    EXPECT_EQ(ProbeInspector(*probe).Trace(), previous);

    probe->DodrawOsci(target);
    EXPECT_EQ(ProbeInspector(*probe).TracePoints().size(), 199u);
    bitmap.Unlock();
}

} // namespace
