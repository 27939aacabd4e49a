/*
 * Formats result rows and the closing total by appending to a string the caller owns; nothing is
 * written out here. AppendRow and AppendTotal each switch on the output form, and their JSON
 * branches build on the number and string helpers.
 */
#include "cli/row_output.h"

#include <charconv>

#include "actions/summary_texts.h"
#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

void AppendNumber(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its error
  // code needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendEscape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      AppendEscape(out, 0xDC00u + byte);
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(bytes.substr(i, length));
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      AppendEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    i += length;
  }
  out += '"';
}

// `contents` matters only in the JSON form and for a path ending in '/'; when null, the counts and
// the mount flag are left out.
void AppendRow(std::string& out, OutputForm form, std::string_view path, std::uint64_t bytes,
               const FolderContents* contents) {
  switch (form) {
    case OutputForm::kLines:
      AppendNumber(out, bytes);
      out += '\t';
      out.append(path);
      out += '\n';
      return;
    case OutputForm::kNul:
      out.append(path);
      out += '\0';
      return;
    case OutputForm::kJson:
      out += "{\"path\":";
      AppendJsonString(out, path);
      out += ",\"bytes\":";
      AppendNumber(out, bytes);
      if (path.ends_with('/')) {
        out += ",\"folder\":true";
        if (contents != nullptr) {
          out += ",\"files\":";
          AppendNumber(out, contents->files);
          out += ",\"folders\":";
          AppendNumber(out, contents->folders);
          out += contents->holdsMount ? ",\"mount\":true" : ",\"mount\":false";
        }
      }
      out += "}\n";
      return;
  }
}

void AppendTotal(std::string& out, OutputForm form, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes) {
  switch (form) {
    case OutputForm::kLines:
      AppendNumber(out, bytes);
      out += "\t共 ";
      out += FilesAndFoldersText(files, folders, folders > 0);
      out += '\n';
      return;
    case OutputForm::kNul:
      // A reader of NUL-ended paths would take a total for one more path.
      return;
    case OutputForm::kJson:
      out += "{\"files\":";
      AppendNumber(out, files);
      out += ",\"folders\":";
      AppendNumber(out, folders);
      out += ",\"bytes\":";
      AppendNumber(out, bytes);
      out += "}\n";
      return;
  }
}

}  // namespace quillfen
