#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "core/parallel_walk.h"
#include "core/search_run.h"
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

// Stands between a search's walk and its visitors, as RunSearch's `wrap`:
// `before` runs on the worker ahead of each file handed on, and `counting`
// (when given) ahead of each folder read inside a matched folder, so that a
// test can stop or hold the walk at a file or a folder of its choosing.
class WrappedVisitors final : public WalkVisitorFactory {
 public:
  using BeforeFile = std::function<void(const WalkFolder& folder, const DirEntry& entry)>;
  using BeforeCounting = std::function<void(const WalkFolder& folder)>;
  explicit WrappedVisitors(BeforeFile before, BeforeCounting counting = {})
      : before_(std::move(before)), counting_(std::move(counting)) {}

  // For RunSearch: wraps each visitor the search's own maker makes.
  WalkVisitorWrapper Wrapper() {
    return [this](WalkVisitorFactory& inner) -> WalkVisitorFactory& {
      inner_ = &inner;
      return *this;
    };
  }
  WalkVisitor& MakeVisitor() override { return wrappers_.emplace_back(inner_->MakeVisitor(), before_, counting_); }

 private:
  class OneWrapped final : public WalkVisitor {
   public:
    OneWrapped(WalkVisitor& inner, const BeforeFile& before, const BeforeCounting& counting)
        : inner_(inner), before_(before), counting_(counting) {}
    void File(const WalkFolder& folder, NativeHandle dir, const DirEntry& entry) override {
      if (before_) before_(folder, entry);
      inner_.File(folder, dir, entry);
    }
    bool Descend() override { return inner_.Descend(); }
    SubfolderChoice Subfolder(const WalkFolder& folder, NativeHandle dir, const DirEntry& entry) override {
      return inner_.Subfolder(folder, dir, entry);
    }
    void Counting(const WalkFolder& folder) override {
      if (counting_) counting_(folder);
      inner_.Counting(folder);
    }

   private:
    WalkVisitor& inner_;
    const BeforeFile& before_;
    const BeforeCounting& counting_;
  };

  WalkVisitorFactory* inner_ = nullptr;
  const BeforeFile before_;
  const BeforeCounting counting_;
  std::deque<OneWrapped> wrappers_;
};

}  // namespace quillfen::testing
