#include "touch/virtual_buttons.h"
