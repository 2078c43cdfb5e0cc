/* The layout of hello.exe: the code in one section, and the import tables,
   the data and the read-only data together in a second, so that only two
   sections are padded out to the file alignment of 512 bytes; the zero-filled
   data takes no room in the file. The second section is named .idata and
   begins with the import directory, because the linker points the image's
   import directory at the section of that name. The program has no exception
   tables and no exports, and no global constructors: nothing runs them before
   the entry point, so every object must be constant-initialised, and the link
   fails on a constructor that would be left unrun. */
OUTPUT_FORMAT(pei-x86-64)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
  }
  /* Written by the loader (the import address table) and by the program, so
     not read-only. */
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* These zeroes mark the end of the import list. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    . = ALIGN(8);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    SORT(*)(.idata$5)
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    . = ALIGN(16);
    *(.data)
    *(SORT(.data$*))
    *(.rdata)
    *(SORT(.rdata$*))
  }
  .ctors BLOCK(__section_alignment__) :
  {
    *(.ctors)
    *(SORT(.ctors.*))
  }
  ASSERT(SIZEOF(.ctors) == 0, "hello.exe has a global constructor, which nothing would run: constant-initialise the object")
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  /DISCARD/ :
  {
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
  }
}
