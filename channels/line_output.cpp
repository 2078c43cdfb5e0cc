// WriteText and EndLine: errors 54 (not open, Input or Binary) and 61 (short write).
#include "channels/line_output.h"

#include "channels/channel_table.h"
#include "channels/file_service.h"
#include "frame/error_numbers.h"
#include "frame/fatal_error.h"

namespace {

constexpr uint8_t kLineEnd[2] = {0x0D, 0x0A};
constexpr uint8_t kRefusingModeBits = 0x11;  // bit 0 Input, bit 4 Binary

void WriteBytes(int16_t number, const uint8_t* bytes, uint16_t count) {
  Channel* channel = FindChannel(number);
  if (channel == nullptr) RaiseError(kErrorBadChannel);
  if ((static_cast<uint8_t>(channel->mode) & kRefusingModeBits) != 0) RaiseError(kErrorBadChannel);
  if (channel->kind != ChannelKind::DiskFile) return;  // a device takes the bytes and keeps none
  if (channel->mode == OpenMode::Record) return;       // the system writes no records
  const uint32_t written = FileServiceOrRaise(WriteRequest(channel->handle, bytes, count));
  if (written < count) RaiseError(kErrorDiskFull);
}

}  // namespace

void WriteText(int16_t number, const Text& text) { WriteBytes(number, text.bytes, text.length); }

void EndLine(int16_t number) { WriteBytes(number, kLineEnd, sizeof kLineEnd); }
