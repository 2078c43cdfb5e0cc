// The fixture of the tests that run the core on the simulated PC: a fresh
// machine for every test, and ways to run the whole program or a few operations
// inside a started run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/sim/sim_pc.h"

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::ResetPc(); }

 public:
  // The whole program, from its entry point. Answers whether it ended the process
  // (it always should).
  static bool RunProgram();

  // StartUp and BeginRun, then `body`; when `body` returns, every channel is
  // closed and the vectors are put back. Answers whether the process was ended
  // (by a fatal error inside `body`).
  static bool RunInRun(const std::function<void()>& body);

  // A screen row without its trailing blanks.
  static std::string Row(uint8_t row);
  // A screen row as it shows: the text, then blanks to the last column.
  static std::string Padded(const std::string& text);

  // The file's bytes as a string (empty when it does not exist).
  static std::string FileText(const std::string& name);
  static bool FileExists(const std::string& name);
  static void PutFile(const std::string& name, const std::string& bytes, bool readOnly = false);
};
