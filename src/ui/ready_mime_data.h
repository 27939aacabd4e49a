#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <vector>

namespace quillfen {

// One format of clipboard data and its bytes, made in full before it is
// handed over.
struct MimeBytes {
  QString mimeType;
  QByteArray bytes;
};

// Clipboard data that only hands out bytes made beforehand (on another
// thread, for a copy of many rows): QMimeData::setData would parse a
// text/uri-list into one QUrl a line on the thread that calls it, the
// window's. Whoever asks for a format gets its very bytes (shared, not
// copied); text() and urls() are made from them only when asked for.
class ReadyMimeData : public QMimeData {
  Q_OBJECT

 public:
  explicit ReadyMimeData(std::vector<MimeBytes> formats);

  bool hasFormat(const QString& mimeType) const override;
  QStringList formats() const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  const std::vector<MimeBytes> formats_;  // read-only once made: any thread may read it
};

}  // namespace quillfen
