/*
 * Holds a route as an ordered list of its waypoints' private parts. Construction stores the
 * pointers of the given waypoints, and reading wraps them in new handles, so a change to a
 * waypoint shows in each route that contains it.
 */
#include "kv/wen/msn/Route.h"

#include "EntityPrivate.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace kv::wen::msn {
namespace {

// Selects the read-only overload, so that reading a route without waypoints does not create its
// links.
const std::vector<std::shared_ptr<EntityPrivate>>& membersOf(const Route& route) {
  return std::as_const(*EntityAccess::privatePartOf(route)).members();
}

}  // namespace

Route::Route() : Entity(std::make_shared<EntityPrivate>("ENT_Route")) {}

Route::Route(const std::vector<Waypoint>& waypoints) : Route() {
  std::vector<std::shared_ptr<EntityPrivate>>& members = privatePart()->members();
  members.reserve(waypoints.size());
  for (const Waypoint& waypoint : waypoints)
    members.push_back(EntityAccess::privatePartOf(waypoint));
}

int Route::count() const { return static_cast<int>(membersOf(*this).size()); }

Waypoint Route::at(int index) const {
  const std::vector<std::shared_ptr<EntityPrivate>>& members = membersOf(*this);
  // Negative indexes are refused before the cast to an unsigned type.
  if (index < 0 || static_cast<std::size_t>(index) >= members.size()) {
    throw std::out_of_range("Route::at: no waypoint " + std::to_string(index) + " in a route of " +
                            std::to_string(members.size()));
  }
  return Waypoint(members[static_cast<std::size_t>(index)]);
}

std::vector<Waypoint> Route::waypoints() const {
  std::vector<Waypoint> waypoints;
  const std::vector<std::shared_ptr<EntityPrivate>>& members = membersOf(*this);
  waypoints.reserve(members.size());
  for (const std::shared_ptr<EntityPrivate>& member : members) {
    waypoints.push_back(Waypoint(member));
  }
  return waypoints;
}

// Returns a reference for reading and writing; the property is inserted when missing.
qel::Property& Route::altitudeFrame() { return named("altitudeFrame"); }

}  // namespace kv::wen::msn
