#pragma once
// The resource location the blocking calls route to the synchronous providers: a copy of a location
// with another provider and its own dependencies.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/location.h"

namespace Common::Extend {

class SyncResourceLocation : public engine::Location {
 public:
  // A copy of `location` served by `providerId`, with the given dependencies.
  SyncResourceLocation(const engine::LocationPtr& location, std::string providerId,
                       std::vector<engine::LocationPtr> dependencies);
  // Throws std::invalid_argument naming "primaryKey", "internalId" or "providerId", the first of the
  // three (in that order) that is empty.
  SyncResourceLocation(std::string primaryKey, std::string internalId, std::string providerId,
                       std::shared_ptr<engine::BundleRequestOptions> data, int dependencyHashCode,
                       engine::ResultType type, std::vector<engine::LocationPtr> dependencies);

  const std::string& internalId() const override { return m_InternalId; }
  const std::string& providerId() const override { return m_ProviderId; }
  const std::string& primaryKey() const override { return m_PrimaryKey; }
  engine::ResultType resultType() const override { return m_Type; }
  const std::vector<engine::LocationPtr>& dependencies() const override { return m_Dependencies; }
  std::shared_ptr<engine::BundleRequestOptions> data() const override { return m_Data; }
  int dependencyHashCode() const override { return m_DependencyHashCode; }
  int Hash(engine::ResultType type) const override;

  void SetData(std::shared_ptr<engine::BundleRequestOptions> data) { m_Data = std::move(data); }
  void SetPrimaryKey(std::string key) { m_PrimaryKey = std::move(key); }
  // Appends a dependency (how the blocking instantiation adds the bundles).
  void AddDependency(engine::LocationPtr dependency) { m_Dependencies.push_back(std::move(dependency)); }
  const engine::LocationPtr& rawLocation() const { return m_RawLocation; }

 private:
  static int HashOf(const std::string& internalId, const std::string& providerId);

  std::string m_Name;
  std::string m_InternalId;
  std::string m_ProviderId;
  std::shared_ptr<engine::BundleRequestOptions> m_Data;
  int m_DependencyHashCode = 0;
  int m_HashCode = 0;
  engine::ResultType m_Type = engine::ResultType::Any;
  std::vector<engine::LocationPtr> m_Dependencies;
  std::string m_PrimaryKey;
  engine::LocationPtr m_RawLocation;
};

}  // namespace Common::Extend
