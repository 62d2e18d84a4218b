#pragma once

#include "plattwarterror.h"

// A command line that the program cannot follow: an unknown command or option, a missing or malformed value.
class UsageError : public PlattwartError
{
public:
    using PlattwartError::PlattwartError;
};
