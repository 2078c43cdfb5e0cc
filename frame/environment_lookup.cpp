// Walks the environment block through the platform, entry by entry, never past
// its end: only the first bytes of each entry are compared.
#include "frame/environment_lookup.h"

#include "frame/text.h"

#include "platform/platform.h"

Setting LookUpSetting(const char* name) {
  const uint16_t size = platform::EnvironmentSizeBytes();
  uint16_t entry = 0;
  while (entry < size && platform::EnvironmentByte(entry) != 0) {
    uint16_t at = entry;
    const char* wanted = name;
    while (*wanted != 0 && at < size && platform::EnvironmentByte(at) == static_cast<uint8_t>(*wanted)) {
      ++at;
      ++wanted;
    }
    if (*wanted == 0) {
      const uint8_t after = at < size ? platform::EnvironmentByte(at) : 0;
      if (after == 0) return Setting::Missing;  // the name alone
      if (after == '=' || after == ' ') {
        const uint8_t value = at + 1 < size ? AsciiUpperCase(platform::EnvironmentByte(static_cast<uint16_t>(at + 1))) : 0;
        if (value == 'T' || value == 'Y') return Setting::Yes;
        if (value == 'F') return Setting::No;
        return Setting::Missing;
      }
    }
    entry = static_cast<uint16_t>(platform::EnvironmentEntryEnd(entry) + 1);  // to the next entry
  }
  return Setting::Missing;
}
