#pragma once
// A resource location: where an asset comes from and how. Catalogs map keys to locations; the
// provider named by providerId turns a location into its result. Subclasses may answer differently
// (every accessor is virtual).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_type.h"

namespace engine {

// The per-bundle record of a bundle location: what the download cache and the CRC check need.
struct BundleRequestOptions {
  std::string hash;        // 32 hexadecimal digits, the bundle's version
  uint32_t crc = 0;        // CRC-32 of the whole file; 0: not checked
  std::string bundleName;  // the name without "_" + hash, e.g. "ui_main.bundle"
  uint64_t bundleSize = 0;
  bool useCrcForCachedBundle = true;  // check the CRC of a cached copy too
  int timeout = 0;                    // seconds for a download; 0: none
  int retryCount = 0;
};

class Location;
using LocationPtr = std::shared_ptr<Location>;

class Location {
 public:
  Location() = default;
  Location(std::string primaryKey, std::string internalId, std::string providerId, ResultType type,
           std::vector<LocationPtr> dependencies = {}, std::shared_ptr<BundleRequestOptions> data = nullptr);
  virtual ~Location() = default;

  virtual const std::string& internalId() const { return internalId_; }
  virtual const std::string& providerId() const { return providerId_; }
  virtual const std::string& primaryKey() const { return primaryKey_; }
  virtual ResultType resultType() const { return type_; }
  virtual const std::vector<LocationPtr>& dependencies() const { return dependencies_; }
  bool hasDependencies() const { return !dependencies().empty(); }
  // The bundle request options, or null for a location that is no bundle.
  virtual std::shared_ptr<BundleRequestOptions> data() const { return data_; }
  // A hash of the dependencies' primary keys and ids: locations with equal dependencies share it.
  virtual int dependencyHashCode() const;
  // Identity of (location, requested type) for sharing operations: equal for equal locations.
  virtual int Hash(ResultType type) const;
  std::string ToString() const { return internalId(); }

  // 32-bit text hash used by Hash and dependencyHashCode (stable across runs).
  static int HashText(const std::string& text);

 protected:
  std::string primaryKey_;
  std::string internalId_;
  std::string providerId_;
  ResultType type_ = ResultType::Any;
  std::vector<LocationPtr> dependencies_;
  std::shared_ptr<BundleRequestOptions> data_;
};

}  // namespace engine
