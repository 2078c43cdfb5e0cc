// The processor and coprocessor: the push-SP test, the 8086-class coprocessor
// probe, the equipment word (INT 11h) and the x87 control instructions.
#include "platform/platform.h"

namespace platform {

ProcessorClass ProbeProcessorClass() {
  // An 8086 pushes SP as it is after the push; an 80286 and later as before it.
  uint16_t pushed;
  uint16_t current;
  asm volatile("pushw %%sp\n\tpopw %0\n\tmovw %%sp, %1" : "=r"(pushed), "=r"(current));
  return pushed == current ? ProcessorClass::I80286OrLater : ProcessorClass::I8086;
}

uint8_t ProbeCoprocessorStatusLowByte() {
  // Without a coprocessor the word keeps FFFFh; the delay lets an 8087 finish.
  uint16_t status = 0xFFFF;
  asm volatile(
      "fninit\n\t"
      "fnstsw %0\n\t"
      "movw $20, %%cx\n"
      "1:\tdecw %%cx\n\t"
      "jnz 1b"
      : "+m"(status)
      :
      : "cx", "cc");
  return static_cast<uint8_t>(status & 0xFF);
}

uint16_t EquipmentWord() {
  uint16_t word;
  asm volatile("int $0x11" : "=a"(word));
  return word;
}

void InitialiseCoprocessor() { asm volatile("fninit"); }

uint16_t ReadCoprocessorControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0\n\tfwait" : "=m"(word));
  return word;
}

void LoadCoprocessorControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

CoprocessorEnvironment StoreCoprocessorEnvironment() {
  // The real-mode 16-bit image: control word, status word, tag word, instruction
  // pointer, then the opcode in the low 11 bits of the fifth word. FNSTENV masks
  // every exception; the control word is loaded back as it was.
  uint16_t image[7];
  asm volatile("fnstenv %0\n\tfwait\n\tfldcw %0" : "+m"(image));
  CoprocessorEnvironment environment;
  environment.controlWord = image[0];
  environment.statusWord = image[1];
  environment.opcode = static_cast<uint16_t>(image[4] & 0x07FF);
  return environment;
}

}  // namespace platform
