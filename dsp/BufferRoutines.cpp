// The buffer routines are templates in the header; this unit checks that it stands alone.
#include "BufferRoutines.h"
