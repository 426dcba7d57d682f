// Memory for components and the objects they hold: blocks of the same size class are taken from
// large chunks and reused, so the controls of a form lie close together and a pass over many of
// them (a timer tick that looks at every display) touches few pages. Any thread may call.
#pragma once

#include <cstddef>

namespace vcl_heap {

// Blocks up to this size come from the chunks; larger ones from the general heap.
constexpr std::size_t kLargestPooled = 4096;

void* Allocate(std::size_t size);
// size is the one given to Allocate.
void Free(void* block, std::size_t size);

}  // namespace vcl_heap
