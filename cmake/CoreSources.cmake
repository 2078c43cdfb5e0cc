# The core: the same sources in every build (host, simulated PC, real-mode DOS,
# Windows).
set(HELLO_CORE_SOURCES
  ${PROJECT_SOURCE_DIR}/greeting/clock_number.cpp
  ${PROJECT_SOURCE_DIR}/greeting/greetings.cpp
  ${PROJECT_SOURCE_DIR}/greeting/main_sequence.cpp
  ${PROJECT_SOURCE_DIR}/greeting/program_texts.cpp
  ${PROJECT_SOURCE_DIR}/greeting/random_record.cpp
  ${PROJECT_SOURCE_DIR}/greeting/text_operations.cpp
  ${PROJECT_SOURCE_DIR}/channels/channel_table.cpp
  ${PROJECT_SOURCE_DIR}/channels/file_service.cpp
  ${PROJECT_SOURCE_DIR}/channels/line_output.cpp
  ${PROJECT_SOURCE_DIR}/channels/record_file.cpp
  ${PROJECT_SOURCE_DIR}/frame/console_writer.cpp
  ${PROJECT_SOURCE_DIR}/frame/display_state.cpp
  ${PROJECT_SOURCE_DIR}/frame/end_program.cpp
  ${PROJECT_SOURCE_DIR}/frame/environment_lookup.cpp
  ${PROJECT_SOURCE_DIR}/frame/fatal_error.cpp
  ${PROJECT_SOURCE_DIR}/frame/handlers.cpp
  ${PROJECT_SOURCE_DIR}/frame/interrupt_vectors.cpp
  ${PROJECT_SOURCE_DIR}/frame/machine_profile.cpp
  ${PROJECT_SOURCE_DIR}/frame/number_form.cpp
  ${PROJECT_SOURCE_DIR}/frame/numeric_unit.cpp
  ${PROJECT_SOURCE_DIR}/frame/start_up.cpp
  ${PROJECT_SOURCE_DIR}/frame/string_memory.cpp
  ${PROJECT_SOURCE_DIR}/frame/text.cpp
  ${PROJECT_SOURCE_DIR}/frame/timer_speaker.cpp
)

# The core is freestanding: no exceptions, no RTTI, nothing of the C or C++
# library beyond memcpy, memmove, memset and memcmp.
set(HELLO_FREESTANDING_FLAGS -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics)
