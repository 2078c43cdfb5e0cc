// The channel table: files opened on numbered channels.
//
// Each open channel is one block of string memory, its fixed fields followed by
// its buffer of `recordLength` bytes, linked into the table in order of opening.
// OpenChannel makes its checks in a fixed order (the order decides which error a
// call with several faults raises) and leaves the table as it was when it fails.
#pragma once

#include <stdint.h>

#include "frame/text.h"

enum class OpenMode : uint8_t {
  Input = 1,
  Output = 2,
  Append = 6,
  Record = 8,
  Binary = 16,
};

// What a channel is open on: a disk file, or one of the eight device names.
enum class ChannelKind : uint16_t {
  DiskFile = 0,
  Keyboard,
  Screen,
  Null,
  Printer1,
  Printer2,
  Printer3,
  Serial1,
  Serial2
};

struct Channel {
  Channel* next = nullptr;
  Channel* previous = nullptr;  // none for the oldest: the table's head leads to it
  int16_t number = 0;
  uint16_t handle = 0;
  ChannelKind kind = ChannelKind::DiskFile;
  OpenMode mode = OpenMode::Input;
  int32_t position = 0;
  uint16_t recordLength = 1;
};

constexpr int16_t kLongestRecordBytes = 32735;
constexpr uint16_t kLongestNameBytes = 255;

inline uint8_t* ChannelBuffer(Channel* channel) { return reinterpret_cast<uint8_t*>(channel + 1); }

void OpenChannel(const Text& modeText, int16_t number, const Text& name, int16_t recordLength);
Channel* FindChannel(int16_t number);
// Answers the error number of a failed close (0 when it succeeded or none is open).
uint16_t CloseChannel(int16_t number);
void CloseAllChannels();

// A text bound into a channel's buffer, registered so that closing can copy it.
void RegisterBoundText(Text* text);

// For the tests (the program itself never asks): the oldest open channel, from
// which the table can be walked through `next`.
Channel* OldestChannel();
