// The cases of a normal run, as tables that serve every build of the program:
// the end-to-end tests of the Linux program check each against the rules of
// the note, and the Windows suite runs each through hello.exe and the Linux
// program and compares the notes byte for byte.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/note_model.h"
#include "tests/support/program_run.h"

namespace e2e {

// A local time of 2026-12-22 (or of another day, `date` as YYYY-MM-DD), to the
// microsecond.
struct Moment {
  int hour = 10;
  int minute = 0;
  int second = 30;
  int microsecond = 0;

  std::string Clock(const std::string& date = "2026-12-22") const {
    char text[64];
    snprintf(text, sizeof text, "%s %02d:%02d:%02d.%06d", date.c_str(), hour, minute, second, microsecond);
    return text;
  }
  uint32_t Ticks() const { return note_model::TickCount(hour, minute, second, microsecond); }
  std::string Greeting() const { return note_model::Greeting(hour, minute); }
};

// The note that a run at `moment` writes from a message file of `message`.
inline std::string NoteAt(const std::string& message, const Moment& moment) {
  const uint64_t number =
      note_model::RecordNumber(note_model::Draw(moment.Ticks()), note_model::RecordCount(message.size()));
  return note_model::Note(moment.Greeting(), note_model::RecordBytes(message, number));
}

inline std::string Records(int count) {
  std::string contents;
  for (int index = 1; index <= count; ++index) {
    contents += Record("Record " + std::to_string(index) + " of " + std::to_string(count) + ": " +
                       std::string(static_cast<size_t>(index % 50), static_cast<char>('a' + index % 26)));
  }
  return contents;
}

// The greeting of each day period, at the first and last minute of each.
struct GreetingCase {
  int hour;
  int minute;
  const char* greeting;
};

inline void PrintTo(const GreetingCase& example, std::ostream* out) {
  *out << example.hour << ":" << example.minute << " " << example.greeting;
}

inline const std::vector<GreetingCase> kGreetingCases = {
    {0, 0, "GOOD NIGHT ! :"},  {2, 59, "GOOD NIGHT ! :"},  {3, 0, "GOOD MORNING ! :"},  {7, 59, "GOOD MORNING ! :"},
    {8, 0, "GOOD DAY ! :"},    {14, 59, "GOOD DAY ! :"},   {15, 0, "GOOD EVENING ! :"}, {20, 59, "GOOD EVENING ! :"},
    {21, 0, "GOOD NIGHT ! :"}, {23, 59, "GOOD NIGHT ! :"},
};

// Message files and moments: the note holds exactly the record the draw picks.
struct NoteCase {
  const char* name;
  std::string message;
  Moment moment;
  uint64_t record = 0;  // the record the rules give, where a known value is at hand (0: none)
};

inline void PrintTo(const NoteCase& example, std::ostream* out) {
  *out << example.name << " (" << example.message.size() << " bytes at " << example.moment.Clock() << ")";
}

inline const std::string kControlRecord = [] {
  std::string record = "CR\r LF\n EOF\x1a NUL";
  record += '\0';
  record += " high\xff\x80 end";
  return Record(record);
}();

inline const Moment kTick0{0, 0, 0, 0};
inline const Moment kTick1{0, 0, 0, 60000};
inline const Moment kTick1000{0, 0, 54, 950000};

inline const std::vector<NoteCase> kNoteCases = {
    NoteCase{"EmptyFile", "", {}, 1},
    NoteCase{"OneRecord", Record("Have a fine day."), {}, 1},
    NoteCase{"ShortLastRecordNotDrawn", Record("first") + std::string(20, 'x'), kTick1, 1},
    NoteCase{"ShortLastRecordDrawn", Record("first") + std::string(20, 'x'), kTick1000, 2},
    NoteCase{"ControlBytesKept", kControlRecord, {}, 1},
    NoteCase{"ControlBytesInSecondRecord", Record("first") + kControlRecord, kTick1000, 2},
    NoteCase{"TickZero", Records(37), kTick0, 1},
    NoteCase{"ThreeAtTick1", Records(3), kTick1, 2},
    NoteCase{"TenAtTick1", Records(10), kTick1, 5},
    NoteCase{"HundredAtTick1", Records(100), kTick1, 44},
    NoteCase{"TenAtTick1000", Records(10), kTick1000, 9},
    NoteCase{"HundredAtTick1000", Records(100), kTick1000, 83},
    NoteCase{"Night", Records(37), {1, 12, 5, 250000}},
    NoteCase{"Morning", Records(37), {6, 45, 0, 0}},
    NoteCase{"Day", Records(37), {12, 0, 1, 500000}},
    NoteCase{"Evening", Records(37), {18, 30, 15, 0}},
    NoteCase{"LateNight", Records(37), {23, 59, 59, 990000}},
    NoteCase{"ManyRecords", Records(1000), {9, 17, 42, 123456}},
};

// Names are matched without regard to case; only a file that has to be made
// gets a lower-case name.
struct NameCase {
  const char* messageName;
  const char* oldNoteName;  // an existing note to be replaced, or nullptr
  std::vector<std::string> namesAfter;
  const char* noteName;
};

inline void PrintTo(const NameCase& example, std::ostream* out) {
  *out << example.messageName << (example.oldNoteName != nullptr ? std::string(" and ") + example.oldNoteName : "");
}

inline const std::vector<NameCase> kNameCases = {
    NameCase{"MESSAGE", nullptr, {"MESSAGE", "hello.bb"}, "hello.bb"},
    NameCase{"Message", "HELLO.BB", {"HELLO.BB", "Message"}, "HELLO.BB"},
    NameCase{"message", "Hello.Bb", {"Hello.Bb", "message"}, "Hello.Bb"},
};

// What stands at the note's name before a run: the note replaces it whole, a
// symbolic link included (never written through), and the other files stay as
// they were. `others` are in the folder beside the message file.
struct ReplaceCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> others;  // name -> contents ("->" target for a link)
};

inline void PrintTo(const ReplaceCase& example, std::ostream* out) { *out << example.name; }

inline const std::vector<ReplaceCase> kReplaceCases = {
    ReplaceCase{"OldNote", {{"hello.bb", "an old note\r\n"}}},
    ReplaceCase{"LinkToAFileBeside", {{"other", "kept\r\n"}, {"hello.bb", "->other"}}},
    ReplaceCase{"LinkToNothing", {{"hello.bb", "->gone"}}},
    ReplaceCase{"LinkThroughAFile", {{"plain", "x"}, {"hello.bb", "->plain/hello.bb"}}},
    // A temporary file that a killed run left: not in the way, and not touched.
    ReplaceCase{"LeftoverOfAKilledRun", {{".hello.bb.00000000", "GOOD"}, {"hello.bb", "an old note\r\n"}}},
};

// Settings of the environment, which change nothing in the note.
inline const std::vector<const char*> kSettings = {"87=F", "87=Y", "87=True", "87=", "CGASNOWCHK=T", "CGASNOWCHK=F"};

}  // namespace e2e
