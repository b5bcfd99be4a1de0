#include "route/RotateParking.h"
