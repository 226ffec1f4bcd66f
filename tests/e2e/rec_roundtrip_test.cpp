#include "recroad.h"
