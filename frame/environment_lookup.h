// The environment lookup of the two settings, "87" and "CGASNOWCHK".
//
// An entry of the DOS environment block matches when it begins with exactly the
// name (case counts) followed by "=", a blank or the end of the entry; the first
// match decides. The value is the one character after the "=" or blank, made
// upper case: T or Y is yes, F is no, anything else (and a name alone) is missing.
#pragma once

#include <stdint.h>

enum class Setting : uint8_t { Missing, Yes, No };

// `name` has at most kEnvironmentHeadBytes - 2 characters (platform/platform.h),
// so that the characters looked at lie within what the platform hands over.
Setting LookUpSetting(const char* name);
// Looks up two names, in one pass over the block where the build is made for
// speed: each answer is what LookUpSetting gives for its name.
struct SettingPair {
  Setting first = Setting::Missing;
  Setting second = Setting::Missing;
};
SettingPair LookUpSettings(const char* first, const char* second);
