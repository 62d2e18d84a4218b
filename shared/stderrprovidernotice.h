#pragma once

#include "configuration.h"

// The "Kein Provider" notice of a run without a display: one line on standard error.
class StderrProviderNotice : public ProviderNotice
{
public:
    void showNoProvider() override;
};
