#include "core/removal_pass.h"

namespace quillfen {

namespace {

// Ends the bulk update however the pass is left, so the list never stays in it.
class UpdateScope {
 public:
  explicit UpdateScope(ResultList& list) : list_(list) { list_.BeginUpdate(); }
  ~UpdateScope() { list_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  ResultList& list_;
};

}  // namespace

RemovalOutcome RunRemovalPass(ResultList& list, const std::function<bool()>& recycleTicked,
                              const RemoveFunction& remove) {
  RemovalOutcome outcome;
  UpdateScope update(list);
  // Rows removed so far are only marked (they stay selected above `next`) and
  // dropped together at the end: the next selected row is always found at or
  // below `next`, as it would be if each row had left the list at once.
  std::size_t next = 0;
  struct Compact {
    ResultList& list;
    std::size_t& end;
    ~Compact() { list.RemoveSelectedBefore(end); }
  } compact{list, next};
  while (const std::optional<std::size_t> row = list.FirstSelected(next)) {
    const bool recycle = recycleTicked();
    const std::string path(list.Path(*row));
    const RemovalResult result = remove(path, recycle);
    if (result.code != 0) {
      outcome.failure = RemovalFailure{path, result.error};
      next = *row;
      break;
    }
    ++outcome.removed;
    next = *row + 1;
  }
  return outcome;
}

}  // namespace quillfen
