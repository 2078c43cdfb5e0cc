// What hello stops with for a message file, formed as the program forms its
// fatal-error message: "Error", the number form of the error, " at pgm-ctr:",
// the number form of the place.
#include "message_tool/program_open.h"

#include "frame/error_numbers.h"
#include "frame/number_form.h"
#include "greeting/places.h"

namespace message_tool {
namespace {

std::string NumberForm(uint32_t value) {
  char form[kNumberFormBytes];
  return std::string(form, FormatNumber(value, form));
}

std::string StopsWith(uint16_t number, uint32_t place) {
  return "hello stops with \"Error" + NumberForm(number) + " at pgm-ctr:" + NumberForm(place) + "\" and exit code " +
         std::to_string(number);
}

}  // namespace

std::string ProgramRefusal(const std::string& name, uint64_t lengthBytes) {
  if (const uint16_t number = name.empty() ? 0 : ProgramOpenError(name)) {
    return "hello opens it for reading and writing, which fails: " + StopsWith(number, kPlaceOpenMessageFile);
  }
  // From 2 GiB the length is taken as a negative number, and from 4 GiB the
  // file is refused when its channel is opened.
  if (lengthBytes >= (uint64_t{1} << 32))
    return "4 GiB or more: " + StopsWith(kErrorAccessDenied, kPlaceOpenMessageFile);
  if (lengthBytes >= (uint64_t{1} << 31))
    return "2 GiB up to 4 GiB: " + StopsWith(kErrorBadRecordNumber, kPlaceReadRecord);
  return "";
}

}  // namespace message_tool
