// The main sequence, step by step, with the constants it hands to each step.
#include "greeting/main_sequence.h"

#include "channels/channel_table.h"
#include "channels/line_output.h"
#include "channels/record_file.h"
#include "frame/end_program.h"
#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "frame/run_state.h"
#include "frame/start_up.h"
#include "greeting/clock_number.h"
#include "greeting/greetings.h"
#include "greeting/places.h"
#include "greeting/program_texts.h"
#include "greeting/random_record.h"

namespace {

constexpr int16_t kMessageChannel = 2;
constexpr int16_t kGreetingChannel = 1;
constexpr int16_t kRecordLength = kRecordLengthBytes;
constexpr int16_t kDefaultLength = 128;

}  // namespace

// The run's path, taken once a process. A compiler that sees a function run
// only once optimises it, and what only it calls, for size: a request built
// with a string instruction that repeats for each word, calls kept out of
// line. Marked hot, the path is optimised for speed as the rest of the program
// is; the builds made for size (DOS, Windows) stay as small whatever it says.
[[gnu::hot]] void ProgramEntry() {
  StartUp();
  MainSequence();
}

[[gnu::hot]] void MainSequence() {
  ProgramVariables& variables = gRun.variables;

  // 1. Begin the run.
  BeginRun();

  // 2. Open the message file for record access, created empty when missing.
  SetPlace(kPlaceOpenMessageFile);
  OpenChannel(ProgramTextConstant(ProgramText::RecordMode), kMessageChannel,
              ProgramTextConstant(ProgramText::MessageFileName), kRecordLength);

  // 3. Bind the message record to the whole record buffer.
  SetPlace(kPlaceFindMessageChannel);
  if (FindChannel(kMessageChannel) == nullptr) RaiseError(kErrorBadChannel);
  SetPlace(kPlaceBindMessageRecord);
  const RecordSlice slice{static_cast<uint16_t>(kRecordLength), &variables.messageRecord};
  BindRecordText(kMessageChannel, &slice, 1);

  // 4. Count the records: the file length / 80, stored as a single.
  SetPlace(kPlaceFileLength);
  const Extended length = FileLength(kMessageChannel);
  variables.recordCount = RecordCountFromLength(length);
  NumericCheck(kPlaceRecordCountCheck);

  // 5. Seed the generator from the tick clock.
  SeedRandom(SecondsSinceMidnight());

  // 6. Read a random record.
  const Extended recordNumber = RecordNumber(variables.recordCount, NextRandom());
  SetPlace(kPlaceReadRecord);
  ReadRecord(kMessageChannel, recordNumber);
  NumericCheck(kPlaceReadRecordCheck);

  // 7. Create the greeting file.
  SetPlace(kPlaceCreateGreetingFile);
  OpenChannel(ProgramTextConstant(ProgramText::OutputMode), kGreetingChannel,
              ProgramTextConstant(ProgramText::GreetingFileName), kDefaultLength);

  // 8. The clock number.
  variables.clockNumber = ComputeClockNumber();
  NumericCheck(kPlaceClockNumberCheck);

  // 9. The greeting line.
  WriteGreetings(variables.clockNumber);

  // 10. The message record as one line.
  SetPlace(kPlaceMessageLineText);
  WriteText(kGreetingChannel, variables.messageRecord);
  SetPlace(kPlaceMessageLineEnd);
  EndLine(kGreetingChannel);

  // 11. One blank as the closing line.
  SetPlace(kPlaceClosingLineText);
  WriteText(kGreetingChannel, ProgramTextConstant(ProgramText::ClosingLine));
  SetPlace(kPlaceClosingLineEnd);
  EndLine(kGreetingChannel);

  // 12. Close the message file, then the greeting file. The message file is
  // never written, so a failed close of it loses nothing and goes unreported; a
  // greeting file that the operating system could not close may have lost what
  // was written to it, and that is a fatal error of its own.
  CloseChannel(kMessageChannel);
  SetPlace(kPlaceCloseGreetingFile);
  const uint16_t closeError = CloseChannel(kGreetingChannel);
  if (closeError != 0) RaiseError(closeError);

  // 13. The end.
  EndProgram();
}
