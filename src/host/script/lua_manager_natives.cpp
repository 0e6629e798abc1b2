#include "host/script/lua_manager_natives.h"

namespace Common::Utils {

void RegisterNativeModules(lua_State*) {
  // NATIVE MODULES: the registrations of the native module library go here, in the order above.
}

}  // namespace Common::Utils
