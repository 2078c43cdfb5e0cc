/* The memory layout of a tiny-model .COM: code, constants and initialised data
   from offset 100h as loaded from the file, then the zeroed data, the program's
   own 1,024-byte stack, and string memory from the next multiple of 8 to the end
   of the segment. Everything lies in the one 64 KB segment of the PSP. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  __image_end = .;

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(4) {
    . += 1024;
    __stack_top = .;
  }
  __fixed_data_end = ALIGN(8);
  __fixed_data_paragraphs = (__fixed_data_end + 15) >> 4;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.*) *(.dtors .dtors.*)
  }
}
ASSERT(__fixed_data_end <= 0xFC00, "the fixed data leave too little of the segment for string memory")
