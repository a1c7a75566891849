/*
 * Checks that planner driver records are equal by name alone and that one shared registry finds,
 * refuses and releases them. The registry outlives each test and is common to the whole test
 * program, so the tests use names of their own, compare driverCount() with a value read earlier,
 * and deregister what they added. A record that registers successfully passes to the registry,
 * while a refused one stays with the caller. The last test does the same work from several threads
 * at once.
 */
#include "kv/wen/msn/PlannerDriverManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using kv::wen::msn::Plan;
using kv::wen::msn::Planner;
using kv::wen::msn::PlannerDriver;
using kv::wen::msn::PlannerDriverManager;
using kv::wen::msn::ProgressFunc;
using kv::wen::msn::Target;

// Does nothing when called; the tests only need a distinct address to store in pfnReplan and
// compare.
void replanNothing(Planner&, Plan&, Target&, bool, ProgressFunc) {}

struct EqualityRow {
  const char* name;
  PlannerDriver a;
  PlannerDriver b;
  bool equal;
};

TEST(PlannerDriverTest, RecordsCompareByNameIgnoringAsciiCase) {
  PlannerDriver withEntry("Ribbon", "Ribbon Planner");
  // Only this record has an entry function, so its row shows that neither pfnReplan nor the
  // description takes part in equality.
  withEntry.pfnReplan = &replanNothing;
  // In ASCII '[' and '{' are 32 apart, just as 'A' and 'a' are, so a comparison that merely
  // ignored that bit would wrongly match the last row.
  const EqualityRow rows[] = {
      {"same name", PlannerDriver("Ribbon", ""), PlannerDriver("Ribbon", ""), true},
      {"case differs", PlannerDriver("Ribbon", ""), PlannerDriver("RIBBON", ""), true},
      {"description and entry differ", withEntry, PlannerDriver("ribbon", "other"), true},
      {"shorter name", PlannerDriver("Ribbon", ""), PlannerDriver("Ribbo", ""), false},
      {"trailing blank", PlannerDriver("Ribbon", ""), PlannerDriver("Ribbon ", ""), false},
      {"letter differs", PlannerDriver("Ribbon", ""), PlannerDriver("Ribbom", ""), false},
      {"non-letters are not folded", PlannerDriver("a[", ""), PlannerDriver("A{", ""), false},
  };
  for (const EqualityRow& row : rows) {
    EXPECT_EQ(row.a == row.b, row.equal) << row.name;
    // Equality is checked with the operands swapped too, because it must not depend on which side
    // holds the longer name or the entry function.
    EXPECT_EQ(row.b == row.a, row.equal) << row.name;
  }
}

TEST(PlannerDriverTest, RecordCopiesAllFieldsAndConvertsToHandles) {
  PlannerDriver driver("Ribbon", "");
  EXPECT_EQ(driver.pfnReplan, nullptr);
  driver.description() = "Ribbon Planner";
  driver.pfnReplan = &replanNothing;
  const PlannerDriver copy = driver;
  EXPECT_EQ(copy.name(), "Ribbon");
  EXPECT_EQ(copy.description(), "Ribbon Planner");
  EXPECT_EQ(copy.pfnReplan, &replanNothing);
  // The round trip must return the same address, not merely an equal record.
  EXPECT_EQ(PlannerDriver::FromHandle(PlannerDriver::ToHandle(&driver)), &driver);
}

TEST(PlannerDriverManagerTest, KeepsOneRegistryAndFindsNamesIgnoringCase) {
  PlannerDriverManager& registry = PlannerDriverManager::getInstance();
  EXPECT_EQ(&registry, &PlannerDriverManager::getInstance());
  // Drivers may already be registered here, so the later counts are relative to this one.
  const int before = registry.driverCount();

  // Registration takes over the pointer, so the test neither deletes the record nor dereferences
  // it after deregistering.
  auto* driver = new PlannerDriver("HostTestFinder", "found by name");
  registry.registerDriver(driver);
  EXPECT_EQ(registry.driverCount(), before + 1);
  EXPECT_EQ(registry.getDriverByName("HostTestFinder"), driver);
  EXPECT_EQ(registry.getDriverByName("hosttestfinder"), driver);
  // One letter short of the registered name: a lookup must match the whole name, not a prefix.
  EXPECT_EQ(registry.getDriverByName("HostTestFinde"), nullptr);

  EXPECT_TRUE(registry.deregisterDriver("HOSTTESTFINDER"));
  // The record is already gone, so a second removal reports false instead of throwing.
  EXPECT_FALSE(registry.deregisterDriver("HostTestFinder"));
  EXPECT_EQ(registry.getDriverByName("HostTestFinder"), nullptr);
  EXPECT_EQ(registry.driverCount(), before);
}

TEST(PlannerDriverManagerTest, RejectsNullAndDuplicateRecordsWithoutTakingThem) {
  PlannerDriverManager& registry = PlannerDriverManager::getInstance();
  EXPECT_THROW(registry.registerDriver(nullptr), std::invalid_argument);

  auto* first = new PlannerDriver("HostTestDuplicate", "first");
  registry.registerDriver(first);
  const int count = registry.driverCount();
  // The name differs from the first only in case, which already counts as a duplicate. The
  // unique_ptr keeps ownership because registration is expected to throw.
  auto second = std::make_unique<PlannerDriver>("HOSTTESTDUPLICATE", "second");
  try {
    registry.registerDriver(second.get());
    FAIL() << "a second record of one name was accepted";
  } catch (const std::invalid_argument& error) {
    // The message must carry the name as the refused record spells it; this search is
    // case-sensitive, so the first record's spelling would not satisfy it.
    EXPECT_NE(std::string(error.what()).find("HOSTTESTDUPLICATE"), std::string::npos)
        << error.what();
  }
  // The rejected record is still ours (freed by `second`); the first one stays registered.
  EXPECT_EQ(registry.driverCount(), count);
  EXPECT_EQ(registry.getDriverByName("HostTestDuplicate"), first);
  EXPECT_EQ(registry.getDriverByName("HostTestDuplicate")->description(), "first");
  EXPECT_TRUE(registry.deregisterDriver("HostTestDuplicate"));
}

TEST(PlannerDriverManagerTest, RegistersFromSeveralThreadsAtOnce) {
  PlannerDriverManager& registry = PlannerDriverManager::getInstance();
  const int before = registry.driverCount();
  constexpr int kThreads = 6;
  constexpr int kPerThread = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads are
    // still running.
    threads.emplace_back([&registry, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const CPLString name = CPLString().Printf("HostTestThread%d_%d", t, i);
        registry.registerDriver(new PlannerDriver(name, ""));
        // This lookup runs while other threads are registering, so it exercises reading and
        // writing the registry at the same time.
        if (registry.getDriverByName(name) == nullptr) ADD_FAILURE() << name << " not found";
      }
    });
  }
  // All threads must be joined before counting; then exactly 6 * 40 = 240 records have been added.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(registry.driverCount(), before + kThreads * kPerThread);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      EXPECT_TRUE(registry.deregisterDriver(CPLString().Printf("hosttestthread%d_%d", t, i)));
    }
  }
  EXPECT_EQ(registry.driverCount(), before);
}

}  // namespace
