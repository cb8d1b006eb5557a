#include "qordeclar.h"
