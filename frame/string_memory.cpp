// String memory: one block handed over by StartUp, carved into blocks that each
// begin with an 8-byte header (size including the header, low bit set when in
// use). Blocks start and end on multiples of 8 so that channels are aligned.
// A release only marks its block free; the search for a block joins each run of
// free blocks it passes into one, so the first block that fits is found in the
// same place as if every release had joined its neighbours at once. In a
// build made for speed the search starts at the first block that may be free
// (every block before it is in use, so the first fit lies at it or after it);
// the builds made for size, DOS and Windows, walk from the heap's start.
#include "frame/string_memory.h"

#include "frame/build_kind.h"
#include "frame/bytes.h"

#include "frame/error_numbers.h"
#include "frame/fatal_error.h"

namespace {

constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kAlignment = 8;
constexpr uint32_t kHeapOffset = (kTextConstantBytes + kAlignment - 1) & ~(kAlignment - 1);
constexpr uint32_t kInUse = 1;

uint8_t* gBase = nullptr;
uint32_t gSizeBytes = 0;

// Every block between the heap's start and this one is in use (kept in a build
// made for speed only).
uint8_t* gFirstMaybeFree = nullptr;

uint32_t ReadHeader(const uint8_t* at) {
  uint32_t header = 0;
  CopyBytes(&header, at, sizeof header);
  return header;
}

void WriteHeader(uint8_t* at, uint32_t header) { CopyBytes(at, &header, sizeof header); }

uint8_t* HeapStart() { return gBase + kHeapOffset; }
uint8_t* HeapEnd() { return gBase + gSizeBytes; }
uint8_t* SearchStart() { return kBuiltForSpeed ? gFirstMaybeFree : HeapStart(); }

// Joins the free blocks that follow the free block at `at` to it; answers its
// size then.
uint32_t JoinFreeRun(uint8_t* at, uint32_t blockBytes) {
  uint8_t* next = at + blockBytes;
  while (next + kHeaderBytes <= HeapEnd() && (ReadHeader(next) & kInUse) == 0) {
    blockBytes += ReadHeader(next);
    next = at + blockBytes;
  }
  WriteHeader(at, blockBytes);
  return blockBytes;
}

}  // namespace

void InitialiseStringMemory(uint8_t* base, uint32_t sizeBytes) {
  gBase = base;
  gSizeBytes = sizeBytes < kStringMemoryLimitBytes ? sizeBytes : kStringMemoryLimitBytes;
  gSizeBytes &= ~(kAlignment - 1);  // block sizes stay multiples of 8; bit 0 marks use
  if (kBuiltForSpeed) gFirstMaybeFree = base == nullptr ? nullptr : HeapStart();
}

void ResetStringMemory() {
  if (gBase == nullptr || gSizeBytes < kTextConstantBytes) return;
  if (kBuiltForSpeed) {
    // In words of 8 bytes, the last one overlapping the one before, which the
    // compiler does not turn into a copy of one byte a step.
    for (uint32_t at = 0; at + 8 < kTextConstantBytes; at += 8) CopyBytes(gBase + at, kTextConstantImage + at, 8);
    CopyBytes(gBase + kTextConstantBytes - 8, kTextConstantImage + kTextConstantBytes - 8, 8);
  } else {
    CopyBytes(gBase, kTextConstantImage, kTextConstantBytes);
  }
  if (gSizeBytes >= kHeapOffset + kHeaderBytes) WriteHeader(HeapStart(), gSizeBytes - kHeapOffset);
  if (kBuiltForSpeed) gFirstMaybeFree = HeapStart();
}

const uint8_t* TextConstantArea() { return gBase; }

uint8_t* TryAllocate(uint32_t sizeBytes) {
  if (gBase == nullptr) return nullptr;
  const uint32_t wanted = (sizeBytes + kHeaderBytes + kAlignment - 1) & ~(kAlignment - 1);
  bool allInUse = true;  // so far, every block passed is in use
  for (uint8_t* at = SearchStart(); at + kHeaderBytes <= HeapEnd();) {
    const uint32_t header = ReadHeader(at);
    uint32_t blockBytes = header & ~kInUse;
    if (blockBytes == 0) return nullptr;  // never happens with a sound header chain
    if ((header & kInUse) == 0) {
      blockBytes = JoinFreeRun(at, blockBytes);
      if (blockBytes >= wanted) {
        const uint32_t rest = blockBytes - wanted;
        if (rest >= kHeaderBytes + kAlignment) {
          WriteHeader(at + wanted, rest);
          blockBytes = wanted;
        }
        WriteHeader(at, blockBytes | kInUse);
        if (kBuiltForSpeed && allInUse) gFirstMaybeFree = at + blockBytes;
        return at + kHeaderBytes;
      }
      allInUse = false;
    }
    at += blockBytes;
    if (kBuiltForSpeed && allInUse) gFirstMaybeFree = at;
  }
  return nullptr;
}

uint8_t* Allocate(uint32_t sizeBytes) {
  uint8_t* block = TryAllocate(sizeBytes);
  if (block == nullptr) RaiseError(kErrorOutOfStringMemory);
  return block;
}

void Release(uint8_t* block) {
  if (block == nullptr) return;
  // Free neighbours are joined by the next search that passes them, so a
  // release touches only its own block.
  uint8_t* const header = block - kHeaderBytes;
  WriteHeader(header, ReadHeader(header) & ~kInUse);
  if (kBuiltForSpeed && header < gFirstMaybeFree) gFirstMaybeFree = header;
}

uint32_t FreeStringMemoryBytes() {
  uint32_t largest = 0;
  if (gBase == nullptr) return 0;
  for (uint8_t* at = SearchStart(); at + kHeaderBytes <= HeapEnd();) {
    const uint32_t header = ReadHeader(at);
    uint32_t blockBytes = header & ~kInUse;
    if (blockBytes == 0) break;
    if ((header & kInUse) == 0) blockBytes = JoinFreeRun(at, blockBytes);
    if ((header & kInUse) == 0 && blockBytes - kHeaderBytes > largest) largest = blockBytes - kHeaderBytes;
    at += blockBytes;
  }
  return largest;
}
