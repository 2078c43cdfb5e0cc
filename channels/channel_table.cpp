// OpenChannel, FindChannel, CloseChannel and CloseAllChannels.
#include "channels/channel_table.h"

#include "frame/build_kind.h"
#include "frame/bytes.h"

#include "channels/file_service.h"
#include "frame/end_program.h"
#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "frame/string_memory.h"

namespace {

Channel* gOldest = nullptr;
Text* gBoundTexts = nullptr;  // every text bound by BindRecordText, chained

constexpr uint8_t kEndOfFileByte = 0x1A;
constexpr uint16_t kInputRecordBytes = 128;

struct ModeRow {
  uint8_t letter;
  OpenMode mode;
  uint8_t accessCode;
};
constexpr ModeRow kModeTable[] = {
    {'I', OpenMode::Input, 0},  {'O', OpenMode::Output, 0}, {'A', OpenMode::Append, 1},
    {'R', OpenMode::Record, 2}, {'B', OpenMode::Binary, 2},
};

constexpr char kDeviceNames[8][6] = {"KYBD:", "SCRN:", "NULL:", "LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:"};

const ModeRow* SelectMode(const Text& modeText) {
  if (modeText.length == 0) return nullptr;
  const uint8_t letter = AsciiUpperCase(modeText.bytes[0]);
  for (const ModeRow& row : kModeTable) {
    if (row.letter == letter) return &row;
  }
  return nullptr;
}

ChannelKind DeviceKind(const char* name, uint16_t length) {
  if (length < 5 || name[4] != ':') return ChannelKind::DiskFile;  // every device name has its colon there
  for (uint16_t device = 0; device < 8; ++device) {
    if (CompareBytes(name, kDeviceNames[device], 5) == 0) return static_cast<ChannelKind>(device + 1);
  }
  return ChannelKind::DiskFile;
}

void Append(Channel* channel) {
  TakeClosingStep(CloseAllChannels);  // the way out closes whatever is still open
  channel->next = nullptr;
  channel->previous = nullptr;
  if (gOldest == nullptr) {
    gOldest = channel;
    return;
  }
  Channel* newest = gOldest;
  while (newest->next != nullptr) newest = newest->next;
  newest->next = channel;
  channel->previous = newest;
}

void Unlink(Channel* channel) {
  if (channel->previous != nullptr) {
    channel->previous->next = channel->next;
  } else {
    gOldest = channel->next;
  }
  if (channel->next != nullptr) channel->next->previous = channel->previous;
  channel->next = channel->previous = nullptr;
}

// Before a buffer goes, each text bound into it gets its own copy of what it shows.
void DetachBoundTexts(Channel* channel) {
  const uint8_t* begin = ChannelBuffer(channel);
  const uint8_t* end = begin + channel->recordLength;
  Text** link = &gBoundTexts;
  while (*link != nullptr) {
    Text* text = *link;
    // A zero-width text bound after the last byte ends with the buffer too.
    if (text->bound && text->bytes >= begin && text->bytes <= end) {
      *link = text->nextBound;
      text->nextBound = nullptr;
      text->bound = false;
      uint8_t* copy = text->length > 0 ? TryAllocate(text->length) : nullptr;
      if (copy != nullptr) {
        CopyBytes(copy, text->bytes, text->length);
        text->bytes = copy;
        text->owned = true;
      } else {
        *text = Text{};  // no room for the copy: the text becomes empty
      }
    } else {
      link = &text->nextBound;
    }
  }
}

void ReleaseChannel(Channel* channel) {
  DetachBoundTexts(channel);
  Release(reinterpret_cast<uint8_t*>(channel));
}

// Step 9: the file pointer to the end, then where the mode wants it.
uint16_t PlaceFilePointer(Channel* channel) {
  FileOutcome outcome = FileServiceCall(MoveRequest(channel->handle, kMoveFromEnd, 0));
  if (outcome.errorNumber != 0 || channel->mode == OpenMode::Append) return outcome.errorNumber;
  outcome = FileServiceCall(MoveRequest(channel->handle, kMoveFromStart, 0));
  if (outcome.errorNumber != 0 || channel->mode != OpenMode::Input) return outcome.errorNumber;
  outcome = FileServiceCall(ReadRequest(channel->handle, ChannelBuffer(channel), channel->recordLength));
  if (outcome.errorNumber != 0) return outcome.errorNumber;
  if (outcome.value < channel->recordLength) ChannelBuffer(channel)[outcome.value] = kEndOfFileByte;
  return 0;
}

// Lays `count` bytes (at most kLongestNameBytes) of `from` into `to`, a buffer of
// kLongestNameBytes + 1 bytes, upper case. A build made for speed copies them
// and upper-cases eight bytes a step: a byte whose low seven bits lie from 'a'
// to 'z' and whose top bit is clear loses its 0x20. The word that holds the
// last bytes is zeroed first, so that every byte looked at has a value.
void CopyUpperCase(char* to, const uint8_t* from, uint16_t count) {
  if (!kBuiltForSpeed) {
    for (uint16_t index = 0; index < count; ++index) to[index] = static_cast<char>(AsciiUpperCase(from[index]));
    return;
  }
  FillBytes(to + (count & ~7u), 0, 8);
  CopyBytes(to, from, count);
  for (uint16_t at = 0; at < count; at += 8) {
    uint64_t word = 0;
    CopyBytes(&word, to + at, 8);
    word ^= LetterCaseBits(word, 'a', 'z');
    CopyBytes(to + at, &word, 8);
  }
}

}  // namespace

void OpenChannel(const Text& modeText, int16_t number, const Text& name, int16_t recordLength) {
  // 1. Mode.
  const ModeRow* mode = SelectMode(modeText);
  if (mode == nullptr) RaiseError(kErrorBadChannel);

  // 2. Name: its first 255 characters, upper case, ended with a zero byte.
  char dosName[kLongestNameBytes + 1];
  const uint16_t nameLength = name.length < kLongestNameBytes ? name.length : kLongestNameBytes;
  CopyUpperCase(dosName, name.bytes, nameLength);
  dosName[nameLength] = 0;
  if (nameLength == 0) RaiseError(kErrorBadFileName);

  // 3. Device names: none of the later checks apply and no file is opened. A
  // device has no records (its channel's buffer is one byte), and a number that
  // is open already keeps its channel, so no number is ever open twice.
  const ChannelKind kind = DeviceKind(dosName, nameLength);
  int32_t length = 1;
  if (kind == ChannelKind::DiskFile) {
    // 4. Record length.
    if (mode->mode == OpenMode::Record) length = recordLength;
    if (mode->mode == OpenMode::Input) length = kInputRecordBytes;
    if (length < 1 || length > kLongestRecordBytes) RaiseError(kErrorIllegalArgument);

    // 5. One channel a number.
    if (FindChannel(number) != nullptr) RaiseError(kErrorChannelAlreadyOpen);
  } else if (FindChannel(number) != nullptr) {
    return;
  }

  // 6. The channel and its buffer, one block of string memory (a device's
  // channel needs its block too).
  uint8_t* block = TryAllocate(sizeof(Channel) + static_cast<uint32_t>(length));
  if (block == nullptr) RaiseError(kErrorOutOfStringMemory);
  Channel* channel = reinterpret_cast<Channel*>(block);
  *channel = Channel{};
  channel->number = number;
  channel->kind = kind;
  channel->mode = mode->mode;
  channel->recordLength = static_cast<uint16_t>(length);
  channel->position = 0;

  if (kind != ChannelKind::DiskFile) {
    Append(channel);
    return;
  }

  // 7. Open, or create.
  FileOutcome outcome;
  if (mode->mode == OpenMode::Output) {
    outcome = FileServiceCall(CreateRequest(dosName));
  } else {
    outcome = FileServiceCall(OpenRequest(dosName, mode->accessCode));
    if (outcome.errorNumber == kErrorFileNotFound && mode->mode != OpenMode::Input) {
      outcome = FileServiceCall(CreateRequest(dosName));
    }
  }
  if (outcome.errorNumber != 0) {
    Release(block);
    RaiseError(outcome.errorNumber);
  }

  // 8. Into the table.
  channel->handle = static_cast<uint16_t>(outcome.value);
  Append(channel);

  // 9. The file pointer.
  // A file whose pointer cannot be placed never stays a channel: it is closed
  // again and taken out (a failure of that close says no more than the move's).
  const uint16_t placeError = PlaceFilePointer(channel);
  if (placeError != 0) {
    CloseChannel(number);
    RaiseError(placeError);
  }
}

Channel* FindChannel(int16_t number) {
  for (Channel* channel = gOldest; channel != nullptr; channel = channel->next) {
    if (channel->number == number) return channel;
  }
  return nullptr;
}

uint16_t CloseChannel(int16_t number) {
  Channel* channel = FindChannel(number);
  if (channel == nullptr) return 0;
  uint16_t error = 0;
  if (channel->kind == ChannelKind::DiskFile) error = FileServiceCall(CloseRequest(channel->handle)).errorNumber;
  Unlink(channel);
  ReleaseChannel(channel);
  return error;
}

void CloseAllChannels() {
  while (gOldest != nullptr) CloseChannel(gOldest->number);
}

void RegisterBoundText(Text* text) {
  for (Text* bound = gBoundTexts; bound != nullptr; bound = bound->nextBound) {
    if (bound == text) return;
  }
  text->nextBound = gBoundTexts;
  gBoundTexts = text;
}

Channel* OldestChannel() { return gOldest; }
