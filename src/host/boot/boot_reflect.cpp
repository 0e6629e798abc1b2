// Script registration of the entry component and the update-check records.
#include <memory>
#include <optional>

#include "engine/lua/bind.h"
#include "host/common/game_define.h"
#include "host/boot/game_entry.h"
#include "host/boot/resource_records.h"

namespace Game {
namespace {

// Reads through the entry's static reference, so scripts and host share one rectangle.
engine::UiRect* NotchFitRect() { return GameEntry::notchFitRect.get(); }
engine::UiRect* FullScreenRect() { return GameEntry::fullScreenRect.get(); }
void SetNotchFitRect(engine::UiRect* r) { GameEntry::notchFitRect = r; }
void SetFullScreenRect(engine::UiRect* r) { GameEntry::fullScreenRect = r; }

// Records made by scripts are held by shared pointers, which is what lets DeviceServer tie a
// server's lifetime to its device record.
std::shared_ptr<ResourceServer> NewResourceServer() { return std::make_shared<ResourceServer>(); }
std::shared_ptr<DeviceResource> NewDeviceResource() { return std::make_shared<DeviceResource>(); }
// The pointer returned aims at the server inside the record but shares the record's ownership
// count. A script that writes device.server.port thus changes the record itself.
std::shared_ptr<ResourceServer> DeviceServer(std::shared_ptr<DeviceResource> d) {
  // The record's own server; the script's view keeps the device record alive.
  return std::shared_ptr<ResourceServer>(d, &d->server);
}
// Assigning copies the values, so later changes to the assigned server do not reach the record;
// null resets it to a default server.
void SetDeviceServer(DeviceResource& d, std::shared_ptr<ResourceServer> s) { d.server = s ? *s : ResourceServer(); }

}  // namespace

// The rectangles and the static methods belong to the GameEntry class, while InitGame needs an
// instance. The server is a property because it has to pass through the two functions above,
// unlike the plain fields beside it.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<GameEntry>("GameEntry")
      .base<engine::Behaviour>()
      .staticProperty<&NotchFitRect, &SetNotchFitRect>("notchFitRect")
      .staticProperty<&FullScreenRect, &SetFullScreenRect>("fullScreenRect")
      .staticMethod<&GameEntry::FixScreenMatching>("FixScreenMatching")
      .staticMethod<&GameEntry::AdjustMatchWidthOrHeight>("AdjustMatchWidthOrHeight")
      .method<&GameEntry::InitGame>("InitGame")
      .staticMethod<&GameEntry::StartNextStep>("StartNextStep");

  ClassBuilder<ResourceServer>("Game.ResourceServer")
      .constructor<&NewResourceServer>()
      .field<&ResourceServer::addrId>("addrId")
      .field<&ResourceServer::address>("address")
      .field<&ResourceServer::port>("port")
      .field<&ResourceServer::path>("path")
      .method<&ResourceServer::GetUrl>("GetUrl");

  ClassBuilder<DeviceResource>("Game.DeviceResource")
      .constructor<&NewDeviceResource>()
      .field<&DeviceResource::devId>("devId")
      .field<&DeviceResource::platform>("platform")
      .field<&DeviceResource::appVersion>("appVersion")
      .field<&DeviceResource::resourceVersion>("resourceVersion")
      .property<&DeviceServer, &SetDeviceServer>("server")
      .method<&DeviceResource::GetUrl>("GetUrl");
}

}  // namespace Game
