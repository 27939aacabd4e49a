#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "core/parallel_walk.h"
#include "gate.h"

namespace quillfen::testing {

// Makes one `Visitor` per worker, each built from the state they share.
template <class Visitor, class Shared>
class VisitorsOf final : public WalkVisitorFactory {
 public:
  explicit VisitorsOf(Shared& shared) : shared_(shared) {}
  WalkVisitor& MakeVisitor() override { return visitors_.emplace_back(shared_); }
  std::deque<Visitor>& made() { return visitors_; }

 private:
  Shared& shared_;
  std::deque<Visitor> visitors_;
};

// Wraps each visitor another factory makes: `before` runs on the worker
// before each file is handed on, so that a test can stop or hold the walk at
// a file of its choosing.
class WrappedVisitors final : public WalkVisitorFactory {
 public:
  using BeforeFile = std::function<void(const WalkFolder& folder, const DirEntry& entry)>;
  WrappedVisitors(WalkVisitorFactory& inner, BeforeFile before) : inner_(inner), before_(std::move(before)) {}

  WalkVisitor& MakeVisitor() override { return wrappers_.emplace_back(inner_.MakeVisitor(), before_); }

 private:
  class Wrapper final : public WalkVisitor {
   public:
    Wrapper(WalkVisitor& inner, const BeforeFile& before) : inner_(inner), before_(before) {}
    void File(const WalkFolder& folder, int dir, const DirEntry& entry) override {
      before_(folder, entry);
      inner_.File(folder, dir, entry);
    }
    bool Descend() override { return inner_.Descend(); }

   private:
    WalkVisitor& inner_;
    const BeforeFile& before_;
  };

  WalkVisitorFactory& inner_;
  const BeforeFile before_;
  std::deque<Wrapper> wrappers_;
};


}  // namespace quillfen::testing
