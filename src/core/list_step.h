#pragma once

#include <functional>

namespace quillfen {

// The steps of a job whose result grows with the list, each made on the
// job's thread so that whoever owns the list only takes it over: the record
// of a trash pass, the rows a removal pass keeps, and the list with the rows
// an undo brings back.
enum class ListStep { TrashRecord, KeptRows, AppendedRows };

// Called just before each step, on the thread that makes it. The product
// passes none; a test throws std::bad_alloc from it to take the way running
// out of memory at that step takes.
using BeforeListStep = std::function<void(ListStep step)>;

}  // namespace quillfen
