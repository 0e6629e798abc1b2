/*
 * Supplies the defaults a device has without a native layer of its own. Clipboard, identifiers,
 * memory size and links go to engine services, while the ad calls report an end event to the
 * scripts at once. The low-memory listener is the one piece of state kept per object: its id is
 * stored on registration and used to remove it later.
 */
#include "host/platform/device_base.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "host/script/lua_manager.h"

namespace Game::Plat {

using engine::native::NativeLayer;

// The listener must not outlive the device, so a subscription still held is removed here.
DeviceBase::~DeviceBase() {
  if (lowMenoryDelegate) NativeLayer::RemoveLowMemoryListener(*lowMenoryDelegate);
}

void DeviceBase::CopyToClipboard(const std::string& text) { NativeLayer::SetClipboard(text); }
std::string DeviceBase::PasteFromClipboard() { return NativeLayer::clipboard(); }
std::string DeviceBase::GetDeviceUDID() { return engine::Device::uniqueIdentifier(); }
// Returns the same engine identifier as GetDeviceUDID, so the two can't be used to tell things
// apart.
std::string DeviceBase::GetDeviceIDFA() { return engine::Device::uniqueIdentifier(); }
int DeviceBase::GetDeviceMemorySize() { return engine::Device::memorySizeMb(); }

// An empty callback unsubscribes. To replace a handler, first pass an empty one, then the new one.
void DeviceBase::RegisterLowMemHandler(std::function<void()> cb) {
  if (cb) {
    if (lowMenoryDelegate) return;  // the earlier callback stays
    lowMenoryDelegate = NativeLayer::AddLowMemoryListener(std::move(cb));
  } else if (lowMenoryDelegate) {
    NativeLayer::RemoveLowMemoryListener(*lowMenoryDelegate);
    // Clearing the id lets a later registration succeed and keeps the destructor from removing the
    // listener twice.
    lowMenoryDelegate.reset();
  }
}

// An area height of 300.7 with display 2400 and rendering 1200 gives 300 × 2400 ÷ 1200 = 600. The
// range test comes before the cast because converting an out-of-range or NaN float to an integer
// is undefined.
int DeviceBase::SoftKeyboardHeight(float areaHeight, int displayHeight, int renderHeight) {
  int32_t h;
  if (std::isinf(areaHeight) || std::isnan(areaHeight) || areaHeight >= 2147483648.f || areaHeight < -2147483648.f)
    h = std::numeric_limits<int32_t>::min();
  else
    h = static_cast<int32_t>(areaHeight);
  if (renderHeight == 0) return 0;
  // 32-bit arithmetic wraps as the device's does; done in unsigned to keep it defined.
  const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(h) * static_cast<uint32_t>(displayHeight));
  // The smallest 32-bit integer divided by -1 has no 32-bit result, so this pair skips the
  // division.
  if (product == std::numeric_limits<int32_t>::min() && renderHeight == -1) return product;
  return product / renderHeight;
}

// No soft keyboard is ever shown here: its area is empty.
int DeviceBase::GetSoftKeyboardHeight() { return SoftKeyboardHeight(0, engine::Screen::height(), engine::Screen::height()); }

namespace {
void Send(const char* event, int a) {
  if (!Common::Utils::LuaManager::IsNull()) Common::Utils::LuaManager::Instance()->DispathcLuaEvent(std::string(event), a);
}
}  // namespace

// Needs its own dispatch because this event carries two numbers, while Send passes one.
void DeviceBase::PlayRewardAd() {
  if (!Common::Utils::LuaManager::IsNull())
    Common::Utils::LuaManager::Instance()->DispathcLuaEvent(std::string("EVENT_AD_END"), 1, 40000);
}
void DeviceBase::PlayInterAd() { Send("EVENT_AD_END", 2); }
void DeviceBase::PlayBannerAd() { Send("EVENT_AD_END", 3); }

// The key is escaped: a key with "&", "#" or "/" would otherwise change where the link goes.
std::string DeviceBase::QQGroupUrl(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string escaped;
  // Bytes are taken as unsigned: a negative char would be invalid for isalnum and would index
  // outside the hex digits.
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      // The high four bits give the first digit, the low four the second: "&" is 0x26 and becomes
      // "%26".
      escaped += hex[c >> 4];
      escaped += hex[c & 15];
    }
  }
  return "https://" + qqGroupHost + "/cgi-bin/qm/qr?k=" + escaped + "&jump_from=webapi";
}

void DeviceBase::JumpQQGroup(const std::string& key) { NativeLayer::OpenUrl(QQGroupUrl(key)); }

// The default schedules nothing; it writes the request's fields to the log as one entry.
void DeviceBase::AddNotification(const std::string& title, const std::string& subTitle, int time,
                                 const std::string& content, const std::string& sound, int badge,
                                 const std::string& category, const std::string& thread) {
  std::string text = "\n AddLocalNotification:";
  text += "\n title :  " + title;
  text += "\n subTitle:  " + subTitle;
  text += "\n time:  " + std::to_string(time);
  text += "\n content:  " + content;
  text += "\n sound:  " + sound;
  text += "\n badge:  " + std::to_string(badge);
  text += "\n category:  " + category;
  text += "\n thread:  " + thread;
  engine::Log::Info(text);
}

}  // namespace Game::Plat
