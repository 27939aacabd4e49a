#pragma once

#include <optional>
#include <string>

#include "platform/file_handle.h"
#include "platform/native_handle.h"
#include "platform/wildcard_mask.h"

namespace quillfen {

// Looks around one subfolder of an open folder, one the walk found to be a
// folder, for what would show it is a build's by-product: a file beside it,
// a file inside it, a cache tag. No link in place of a file is followed, nor
// one in place of the subfolder when it is opened (once, on the first look
// that needs a handle: a wildcard inside, the tag). Cheap calls only: a name
// given exactly costs one fstatat, through the subfolder's name (were it
// swapped for a link since the walk saw it, what is read there only decides
// whether it is listed; a removal checks it is still the folder listed), and
// a wildcard one listing of the folder it is looked for in.
class EvidenceProbe {
 public:
  // `parent` must stay open while the probe is used.
  EvidenceProbe(NativeHandle parent, const char* name) : parent_(parent), name_(name) {}

  // The name of a file (anything but a folder) beside the subfolder that
  // `mask` matches, or `exact` itself when it is there; nothing otherwise.
  std::optional<std::string> Beside(const std::string& exact, const WildcardMask* mask) const;
  // The same, inside the subfolder.
  std::optional<std::string> Inside(const std::string& exact, const WildcardMask* mask);
  // Whether the subfolder holds a CACHEDIR.TAG that begins with the signature
  // every program writing one puts first.
  bool HoldsCacheDirTag();

 private:
  enum class Opened { kNotYet, kOpen, kFailed };
  NativeHandle parent_;
  const char* name_;
  Opened opened_ = Opened::kNotYet;
  FileHandle folder_;

  NativeHandle Folder();
};

// Whether a file (anything but a folder) named `name` is in the open folder `dir`.
bool HoldsFile(NativeHandle dir, const char* name);

// The signature a CACHEDIR.TAG begins with.
inline constexpr std::string_view kCacheDirSignature = "Signature: 8a477f597d28d172789f06886806bc55";

}  // namespace quillfen
