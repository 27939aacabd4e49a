#include "ui/ready_mime_data.h"

#include <QVariant>
#include <algorithm>
#include <utility>

namespace quillfen {

ReadyMimeData::ReadyMimeData(std::vector<MimeBytes> formats) : formats_(std::move(formats)) {}

bool ReadyMimeData::hasFormat(const QString& mimeType) const {
  return std::any_of(formats_.begin(), formats_.end(), [&](const MimeBytes& f) { return f.mimeType == mimeType; });
}

QStringList ReadyMimeData::formats() const {
  QStringList types;
  for (const MimeBytes& f : formats_) types << f.mimeType;
  return types;
}

QVariant ReadyMimeData::retrieveData(const QString& mimeType, QMetaType /*type*/) const {
  // Bytes as they are; QMimeData turns them into the type asked for.
  for (const MimeBytes& f : formats_) {
    if (f.mimeType == mimeType) return QVariant(f.bytes);
  }
  return {};
}

}  // namespace quillfen
