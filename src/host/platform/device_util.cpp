/*
 * Creates the one platform device on demand and answers the few queries that go to the version
 * info or the engine instead of to that device.
 */
#include "host/platform/device_util.h"

#include "engine/core/application.h"
#include "engine/core/screen.h"
#include "host/common/game_define.h"
#include "host/common/base64.h"
#include "host/platform/android_device.h"

namespace Game::Plat {

std::shared_ptr<DeviceBase> DeviceUtil::Device() {
  if (!m_Device) m_Device = std::make_shared<AndroidDevice>();
  return m_Device;
}

// A caller still holding the shared pointer keeps the old device alive; the next Device() call
// makes a new one.
void DeviceUtil::Reset() { m_Device.reset(); }

void DeviceUtil::UploadGameData(const std::string& data, const std::optional<std::string>& userId) {
  Device()->UploadGameData(Common::Utils::Base64::Encode(std::string_view(data)), userId);
}

std::string DeviceUtil::GetAppVersion() { return Game::GameDefine::VersionInfo::LocalAppVer(); }
std::string DeviceUtil::GetResVersion() { return Game::GameDefine::VersionInfo::ResVer(); }
std::string DeviceUtil::GetCountry() { return engine::Device::regionName(); }
std::string DeviceUtil::GetAppBundleIdentifier() { return engine::Application::Identifier(); }

}  // namespace Game::Plat
