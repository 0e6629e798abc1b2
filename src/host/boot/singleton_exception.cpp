#include "host/boot/singleton_exception.h"
