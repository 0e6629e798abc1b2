#include "host/common/singleton_exception.h"
