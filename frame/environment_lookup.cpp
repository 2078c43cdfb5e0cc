// Takes the environment block from the platform one entry at a time and looks
// only at each entry's first characters: the name, the "=" or blank after it
// and the value's first character. The rest of an entry is never read here.
#include "frame/environment_lookup.h"

#include "frame/build_kind.h"
#include "frame/text.h"

#include "platform/platform.h"

namespace {

// Whether `entry` is one for `name`; when it is, `setting` is what it says.
bool Decides(const char* entry, const char* name, Setting& setting) {
  uint16_t at = 0;
  while (name[at] != 0 && entry[at] == name[at]) ++at;  // stops at the entry's end too
  if (name[at] != 0) return false;
  const char after = entry[at];
  if (after == 0) {  // the name alone
    setting = Setting::Missing;
    return true;
  }
  if (after != '=' && after != ' ') return false;
  const uint8_t value = AsciiUpperCase(static_cast<uint8_t>(entry[at + 1]));
  if (value == 'T' || value == 'Y') setting = Setting::Yes;
  else if (value == 'F') setting = Setting::No;
  else setting = Setting::Missing;
  return true;
}

// Both names in one pass, each entry's first character against a bit for each
// name's; a function of its own, so that a profile shows what the lookup costs.
[[gnu::noinline]] SettingPair LookUpSettingsInOnePass(const char* first, const char* second) {
  SettingPair settings;
  bool firstOpen = true, secondOpen = true;  // no entry has decided the name yet
  // A bit for each name's first character, by its low six bits: an entry whose
  // first character has neither bit differs from both names at once, as most do;
  // the others are compared in full.
  const uint64_t heads = (uint64_t{1} << (first[0] & 63)) | (uint64_t{1} << (second[0] & 63));
  uint16_t cursor = 0;
  while (const char* entry = platform::NextEnvironmentEntry(cursor)) {
    if (((heads >> (entry[0] & 63)) & 1) == 0) [[likely]]
      continue;
    if (firstOpen && Decides(entry, first, settings.first)) firstOpen = false;
    if (secondOpen && Decides(entry, second, settings.second)) secondOpen = false;
    if (!firstOpen && !secondOpen) break;
  }
  return settings;
}

}  // namespace

Setting LookUpSetting(const char* name) {
  const char first = name[0];
  Setting setting = Setting::Missing;
  uint16_t cursor = 0;
  while (const char* entry = platform::NextEnvironmentEntry(cursor)) {
    if (entry[0] != first) continue;  // most entries differ at once
    if (Decides(entry, name, setting)) return setting;
  }
  return Setting::Missing;
}

SettingPair LookUpSettings(const char* first, const char* second) {
  // The builds made for size take the block twice, with the shorter code.
  if (!kBuiltForSpeed) return SettingPair{LookUpSetting(first), LookUpSetting(second)};
  return LookUpSettingsInOnePass(first, second);
}
