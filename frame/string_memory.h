// String memory: the run's one memory pool, at most 65,536 bytes.
//
// It holds the program's text constants (its first 98 bytes), every computed text
// and every channel with its buffer. Blocks are taken first fit and given back
// with their neighbours merged. A request that does not fit raises error 14
// (Allocate) or answers none (TryAllocate); nothing here uses the C++ library's heap.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint32_t kStringMemoryLimitBytes = 65536;
constexpr uint16_t kTextConstantBytes = 98;

// The program's text constants as they are laid into string memory at the start
// of every run (defined by the program, greeting/program_texts.cpp).
extern const uint8_t kTextConstantImage[kTextConstantBytes];

// Hands string memory its block (StartUp).
void InitialiseStringMemory(uint8_t* base, uint32_t sizeBytes);
// Lays the text constants at the start and frees everything after them (BeginRun).
void ResetStringMemory();
// The text constants as laid into string memory.
const uint8_t* TextConstantArea();

uint8_t* TryAllocate(uint32_t sizeBytes);
uint8_t* Allocate(uint32_t sizeBytes);  // raises error 14 when it does not fit
void Release(uint8_t* block);

// For the tests (the program itself never asks): the largest block that a
// request could get now.
uint32_t FreeStringMemoryBytes();
