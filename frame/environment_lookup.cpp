// Takes the environment block from the platform one entry at a time and looks
// only at each entry's first characters: the name, the "=" or blank after it
// and the value's first character. The rest of an entry is never read here.
#include "frame/environment_lookup.h"

#include "frame/text.h"

#include "platform/platform.h"

Setting LookUpSetting(const char* name) {
  const char first = name[0];
  uint16_t cursor = 0;
  while (const char* entry = platform::NextEnvironmentEntry(cursor)) {
    if (entry[0] != first) continue;  // most entries differ at once
    uint16_t at = 0;
    while (name[at] != 0 && entry[at] == name[at]) ++at;  // stops at the entry's end too
    if (name[at] != 0) continue;
    const char after = entry[at];
    if (after == 0) return Setting::Missing;  // the name alone
    if (after != '=' && after != ' ') continue;
    const uint8_t value = AsciiUpperCase(static_cast<uint8_t>(entry[at + 1]));
    if (value == 'T' || value == 'Y') return Setting::Yes;
    if (value == 'F') return Setting::No;
    return Setting::Missing;
  }
  return Setting::Missing;
}
