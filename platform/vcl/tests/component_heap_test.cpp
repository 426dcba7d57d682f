/*
 * Checks that the component heap gives out aligned memory that no two live blocks share, first by
 * direct calls and then through components of very different sizes. Free needs the size that was
 * given to Allocate, so the direct test keeps pointer, size and fill byte together for each block.
 * A block is checked before it is given back, and a changed byte shows that something else wrote
 * into it.
 */
#include "component_heap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vcl/classes.h"

namespace {

struct Block {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
};

bool Holds(const Block& block) {
    for (std::size_t i = 0; i < block.size; ++i)
        if (block.bytes[i] != block.mark) return false;
    return true;
}

// Blocks of every size class and beyond, taken and given back in a random order: each keeps
// its own bytes, aligned for any object, while the others come and go around it.
TEST(ComponentHeap, BlocksKeepTheirBytesWhileOthersComeAndGo) {
    // The fixed seed makes every run take the same sequence, so a failure can be repeated.
    std::mt19937 random(20);
    std::uniform_int_distribution<std::size_t> sizes(1, vcl_heap::kLargestPooled + 600);
    std::vector<Block> live;
    unsigned char mark = 0;
    for (int step = 0; step < 4000; ++step) {
        // About one step in three gives a block back, so the number of live blocks keeps growing
        // while holes open among them.
        if (!live.empty() && random() % 3 == 0) {
            const std::size_t at = random() % live.size();
            ASSERT_TRUE(Holds(live[at])) << "block of " << live[at].size;
            vcl_heap::Free(live[at].bytes, live[at].size);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            continue;
        }
        // The first 300 steps ask for step + 1 bytes, so most small sizes occur; a step that frees
        // skips its size. Later sizes are random and reach 600 bytes past the largest pooled one.
        const std::size_t size = step < 300 ? std::size_t(step + 1) : sizes(random);
        auto* bytes = static_cast<unsigned char*>(vcl_heap::Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
        std::memset(bytes, ++mark, size);
        live.push_back({bytes, size, mark});
    }
    for (const Block& block : live) {
        EXPECT_TRUE(Holds(block)) << "block of " << block.size;
        vcl_heap::Free(block.bytes, block.size);
    }
}

template <std::size_t N>
struct Sized : TComponent {
    explicit Sized(TComponent* owner) : TComponent(owner) { payload.fill(static_cast<char>(N)); }
    std::array<char, N> payload;
};

TEST(ComponentHeap, ComponentsOfAnySizeLiveAndGoWithTheirOwner) {
    auto* root = new Sized<8>(nullptr);
    auto* big = new Sized<8000>(root);
    auto* middle = new Sized<300>(root);
    new Sized<40>(middle);
    // Frees the child of 40 bytes as well. The next component has the same size as this one, so
    // the heap may give it the same place.
    delete middle;
    auto* again = new Sized<300>(root);
    EXPECT_EQ(root->ComponentCount(), 2);
    // The fill is N cut to one byte: 8000 gives 64 and 300 gives 44. Reading the last element
    // shows that the far end of the block is intact.
    EXPECT_EQ(big->payload[7999], static_cast<char>(8000 % 256));
    EXPECT_EQ(again->payload[299], static_cast<char>(300 % 256));
    delete root;
}

}  // namespace
