/*
 * Builds locations and computes their hash codes. A location made from another one takes over its
 * ids, data and type, swaps in the new provider and dependencies, and keeps the original, which
 * then answers Hash. One made from parts has no original and mixes its own stored code instead.
 * That code is set in the constructors from the internal id and provider id.
 */
#include "host/res/sync_resource_location.h"

#include <cstdint>
#include <stdexcept>

namespace Common::Extend {
namespace {

// 32-bit arithmetic that wraps, as the hash codes are defined.
int Wrap(int64_t value) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
// Both inputs are widened as unsigned values, so the sum fits in 64 bits before it is cut back:
// MulAdd(-1, 5) gives -26, the same as -1 * 31 + 5.
int MulAdd(int a, int b) { return Wrap(static_cast<int64_t>(static_cast<uint32_t>(a)) * 31 + static_cast<uint32_t>(b)); }

}  // namespace

int SyncResourceLocation::HashOf(const std::string& internalId, const std::string& providerId) {
  return MulAdd(HashText(internalId), HashText(providerId));
}

// The location must not be null, as the initializers read from it straight away.
SyncResourceLocation::SyncResourceLocation(const engine::LocationPtr& location, std::string providerId,
                                           std::vector<engine::LocationPtr> dependencies)
    : m_InternalId(location->internalId()),
      m_ProviderId(std::move(providerId)),
      m_Data(location->data()),
      m_DependencyHashCode(location->dependencyHashCode()),
      m_Type(location->resultType()),
      m_Dependencies(std::move(dependencies)),
      m_PrimaryKey(location->primaryKey()),
      m_RawLocation(location) {
  m_HashCode = HashOf(m_InternalId, m_ProviderId);
}

SyncResourceLocation::SyncResourceLocation(std::string primaryKey, std::string internalId, std::string providerId,
                                           std::shared_ptr<engine::BundleRequestOptions> data,
                                           int dependencyHashCode, engine::ResultType type,
                                           std::vector<engine::LocationPtr> dependencies) {
  if (primaryKey.empty()) throw std::invalid_argument("argument primaryKey is empty");
  if (internalId.empty()) throw std::invalid_argument("argument internalId is empty");
  if (providerId.empty()) throw std::invalid_argument("argument providerId is empty");
  m_InternalId = std::move(internalId);
  m_ProviderId = std::move(providerId);
  m_Data = std::move(data);
  m_DependencyHashCode = dependencyHashCode;
  m_Type = type;
  m_Dependencies = std::move(dependencies);
  m_PrimaryKey = std::move(primaryKey);
  m_HashCode = HashOf(m_InternalId, m_ProviderId);
}

int SyncResourceLocation::Hash(engine::ResultType type) const {
  if (m_RawLocation) return m_RawLocation->Hash(type);
  // The order of mixing matters: code 1, type 2 and dependency code 3 give (1 * 31 + 2) * 31 + 3 =
  // 1026.
  return MulAdd(MulAdd(m_HashCode, static_cast<int>(type)), m_DependencyHashCode);
}

}  // namespace Common::Extend
