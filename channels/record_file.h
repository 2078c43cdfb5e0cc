// Record access to a file of fixed-length records on a `Record` channel.
//
// Record k is the `recordLength` bytes at offset (k - 1) x recordLength; a short
// last record and records beyond the end read as the file's bytes followed by
// zero bytes. Every read goes to the file: one pointer move and one read, so the
// cost never grows with the file.
#pragma once

#include <stdint.h>

#include "frame/numeric_unit.h"
#include "frame/text.h"

struct RecordSlice {
  uint16_t widthBytes = 0;
  Text* text = nullptr;
};

// Binds each text to the next `widthBytes` of the channel's record buffer.
void BindRecordText(int16_t number, const RecordSlice* slices, uint16_t sliceCount);
// The file's 32-bit length taken as signed, the file pointer left where it stood.
Extended FileLength(int16_t number);
// Reads the record with the given number (rounded to nearest, ties to even).
void ReadRecord(int16_t number, const Extended& recordNumber);
