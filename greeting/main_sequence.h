// The program's entry point and its main sequence.
//
// ProgramEntry runs StartUp and then MainSequence once. MainSequence makes its
// thirteen steps in order (begin the run; open the message file; bind the
// message record; count the records; seed; read a random record; create the
// greeting file; the clock number; the greeting line; the message line; the
// closing line; close all channels; end) and never returns.
#pragma once

[[noreturn]] void ProgramEntry();
[[noreturn]] void MainSequence();
