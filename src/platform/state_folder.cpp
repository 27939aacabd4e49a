/*
 * An empty base stays empty, so "/quillfen" is never made from an unknown home.
 */
#include "platform/state_folder.h"

#include "platform/home_folder.h"

namespace quillfen {

std::string StateFolder() {
  const std::string base = UserBaseFolder("XDG_STATE_HOME", ".local/state");
  return base.empty() ? base : base + "/quillfen";
}

}  // namespace quillfen
