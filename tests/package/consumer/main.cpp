// Registers the ribbon driver through the installed plug-in and finds it in the installed host
// library's registry; exits 0 when both agree.
#include <kv/wen/msn/PlannerDriverManager.h>
#include <kv/wen/qel/Property.h>
#include <ribbon/Register.h>
#include <ribbon/VehicleModel.h>

#include <cstdio>

int main() {
  Register_Ribbon();
  kv::wen::msn::PlannerDriver* driver =
      kv::wen::msn::PlannerDriverManager::getInstance().getDriverByName("Ribbon");
  kv::wen::qel::Property spacing;
  spacing = 250.0;
  const bool ok = driver != nullptr && spacing.getAsDouble() == 250.0 &&
                  ribbon::fliesWithoutTurnManoeuvres("DJI M300");
  std::printf("%s\n", ok ? "ribbon found" : "ribbon missing");
  return ok ? 0 : 1;
}
