#pragma once

#include <cerrno>

// The errno values the program gives a meaning of its own (a file that is
// not the listed one, a trash that is not private), which the C library of
// Windows lacks. There they take values above all of its own, so that a
// cause passed between the layers means the same on both systems.
#ifndef ESTALE
#define ESTALE 2001
#endif
#ifndef EUSERS
#define EUSERS 2002
#endif
#ifndef EKEYREJECTED
#define EKEYREJECTED 2003
#endif
#ifndef EDQUOT
#define EDQUOT 2004
#endif
