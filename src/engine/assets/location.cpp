/*
 * Stores where an asset comes from and derives the hashes by which loads are shared. They use
 * unsigned arithmetic, so overflow wraps.
 */
#include "engine/assets/location.h"

namespace engine {

Location::Location(std::string primaryKey, std::string internalId, std::string providerId, ResultType type,
                   std::vector<LocationPtr> dependencies, std::shared_ptr<BundleRequestOptions> data)
    : primaryKey_(std::move(primaryKey)),
      internalId_(std::move(internalId)),
      providerId_(std::move(providerId)),
      type_(type),
      dependencies_(std::move(dependencies)),
      data_(std::move(data)) {}

// "ab" gives 97 * 31 + 98 = 3105.
int Location::HashText(const std::string& text) {
  uint32_t h = 0;
  for (unsigned char c : text) h = h * 31u + c;
  return static_cast<int>(h);
}

// Order matters, null entries are skipped, and no dependencies gives 17. Recurses through Hash, so
// dependencies must not form a cycle.
int Location::dependencyHashCode() const {
  uint32_t h = 17;
  for (auto& d : dependencies())
    if (d) h = h * 31u + static_cast<uint32_t>(d->Hash(d->resultType()));
  return static_cast<int>(h);
}

// The primary key is left out.
int Location::Hash(ResultType type) const {
  uint32_t h = static_cast<uint32_t>(HashText(internalId())) * 31u + static_cast<uint32_t>(HashText(providerId()));
  h = h * 31u + static_cast<uint32_t>(type);
  return static_cast<int>(h * 31u + static_cast<uint32_t>(dependencyHashCode()));
}

}  // namespace engine
