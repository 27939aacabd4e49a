#pragma once

#include <string>

namespace quillfen {

// Why a system call failed, in Traditional Chinese, for its errno value:
// the one table of such reasons, which every sentence naming a system error
// takes its words from (the removal's and the folder reads' texts add the
// meanings their own code gives some values). A value the table lacks still
// reads in Chinese: "系統錯誤（錯誤碼 N…）", with the value's symbolic name
// where the C library knows it. Empty for 0.
std::string SystemErrorReason(int code);

}  // namespace quillfen
