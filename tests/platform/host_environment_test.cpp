// The host's environment block: the list main was given, entry by entry, empty
// entries included, and the settings looked up in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/environment_lookup.h"
#include "platform/host/host_environment.h"
#include "platform/platform.h"

namespace {

class HostEnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::UseEnvironment(nullptr); }

  // Hands `entries` to the backend as main would, ended by a null pointer.
  void Use(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    pointers_.clear();
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
    platform::UseEnvironment(pointers_.data());
  }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

std::vector<std::string> Walk() {
  std::vector<std::string> seen;
  uint16_t cursor = 0;
  while (const char* entry = platform::NextEnvironmentEntry(cursor)) seen.emplace_back(entry);
  EXPECT_EQ(platform::NextEnvironmentEntry(cursor), nullptr) << "once ended, the block stays ended";
  return seen;
}

TEST_F(HostEnvironmentTest, EntriesComeInOrderUntilTheListEnds) {
  const std::vector<std::string> lists[] = {{}, {""}, {"PATH=/bin", "", "87=Y", ""}};
  for (const auto& list : lists) {
    Use(list);
    EXPECT_EQ(Walk(), list) << list.size() << " entries given";
  }
  platform::UseEnvironment(nullptr);
  EXPECT_EQ(Walk(), std::vector<std::string>{}) << "no list given";
}

TEST_F(HostEnvironmentTest, SettingsAreFoundPastEmptyAndLongEntries) {
  Use({"LS_COLORS=" + std::string(40000, 'x'), "", "87", "87=T", "CGASNOWCHK f"});
  EXPECT_EQ(LookUpSetting("87"), Setting::Missing);  // the name alone comes first
  EXPECT_EQ(LookUpSetting("CGASNOWCHK"), Setting::No);
  Use({"LS_COLORS=" + std::string(40000, 'x'), "", "87=T"});
  EXPECT_EQ(LookUpSetting("87"), Setting::Yes);
}

// The cursor counts entries in 16 bits: the block ends after 65,535 of them
// instead of counting round to the first again.
TEST_F(HostEnvironmentTest, TheBlockEndsAfter65535Entries) {
  for (const size_t at : {size_t{65534}, size_t{65535}}) {
    std::vector<std::string> list(at, "X=1");
    list.push_back("87=Y");
    Use(list);
    EXPECT_EQ(LookUpSetting("87"), at < 65535 ? Setting::Yes : Setting::Missing) << "87=Y as entry " << at;
  }
}

}  // namespace
