/*
 * Builds a folder's path by climbing the parent links, then writing the names in reverse.
 */
#include "core/walk_folder.h"

#include <iterator>
#include <vector>

namespace quillfen {

void WalkFolder::AppendRelativePath(std::string& out) const {
  const WalkFolder* chain[64];
  std::vector<const WalkFolder*> deep;  // only for folders more than 64 levels down
  std::size_t count = 0;
  for (const WalkFolder* f = this; f != nullptr && f->depth_ > 0; f = f->parent_) {
    if (count < std::size(chain)) {
      chain[count] = f;
    } else {
      // At the 65th folder the first 64 are copied over, so `deep` holds the whole chain.
      if (deep.empty()) deep.assign(chain, chain + count);
      deep.push_back(f);
    }
    ++count;
  }
  const WalkFolder* const* at = deep.empty() ? chain : deep.data();
  // The chain [b, a] gives "a/b/"; the start folder adds nothing.
  for (std::size_t i = count; i-- > 0;) out.append(at[i]->name_, at[i]->nameLength_).push_back('/');
}

}  // namespace quillfen
