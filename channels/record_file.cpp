// BindRecordText, FileLength and ReadRecord.
#include "channels/record_file.h"

#include "frame/bytes.h"

#include "channels/channel_table.h"
#include "channels/file_service.h"
#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "frame/run_state.h"
#include "frame/string_memory.h"

namespace {

Channel* FindOrRaise(int16_t number) {
  Channel* channel = FindChannel(number);
  if (channel == nullptr) RaiseError(kErrorBadChannel);
  return channel;
}

}  // namespace

void BindRecordText(int16_t number, const RecordSlice* slices, uint16_t sliceCount) {
  Channel* channel = FindOrRaise(number);
  const uint32_t limit = channel->recordLength;
  uint32_t offset = 0;
  for (uint16_t index = 0; index < sliceCount; ++index) {
    const uint32_t end = offset + slices[index].widthBytes;
    if (end > limit) RaiseError(kErrorFieldOverflow);
    Text* text = slices[index].text;
    // A text that owned bytes gives them back; one bound before keeps its place
    // in the chain of bound texts.
    if (text->owned) Release(const_cast<uint8_t*>(text->bytes));
    text->owned = false;
    text->bytes = ChannelBuffer(channel) + offset;
    text->length = slices[index].widthBytes;
    text->bound = true;
    RegisterBoundText(text);
    offset = end;
  }
}

Extended FileLength(int16_t number) {
  Channel* channel = FindOrRaise(number);
  // A device has no length; serial ports answer as the other devices do.
  if (channel->kind != ChannelKind::DiskFile) RaiseError(kErrorIllegalArgument);
  const uint32_t position = FileServiceOrRaise(MoveRequest(channel->handle, kMoveFromCurrent, 0));
  const uint32_t length = FileServiceOrRaise(MoveRequest(channel->handle, kMoveFromEnd, 0));
  FileServiceOrRaise(MoveRequest(channel->handle, kMoveFromStart, position));
  return ExtendedFromInteger(static_cast<int32_t>(length));
}

void ReadRecord(int16_t number, const Extended& recordNumber) {
  Channel* channel = FindOrRaise(number);
  uint8_t* buffer = ChannelBuffer(channel);
  const uint16_t recordBytes = channel->recordLength;
  if (channel->kind != ChannelKind::DiskFile) {
    // A device has no records: the buffer reads as zero bytes.
    FillBytes(buffer, 0, recordBytes);
    return;
  }
  if (channel->mode != OpenMode::Record) RaiseError(kErrorBadChannel);

  channel->position = RoundToInt32(recordNumber);
  // The conversion leaves a pending numeric error when the number is out of range;
  // the check reports it at this call's place, before the record number is judged.
  NumericCheck(gRun.placeInProgress);

  const uint32_t record = static_cast<uint32_t>(channel->position);
  const uint64_t endByte = uint64_t{record} * recordBytes;
  if (record < 1 || endByte > 0xFFFFFFFFu) RaiseError(kErrorBadRecordNumber);
  const uint32_t offset = (record - 1) * uint32_t{recordBytes};

  FileServiceOrRaise(MoveRequest(channel->handle, kMoveFromStart, offset));
  const uint32_t delivered = FileServiceOrRaise(ReadRequest(channel->handle, buffer, recordBytes));
  if (delivered < recordBytes) FillBytes(buffer + delivered, 0, recordBytes - delivered);
}
