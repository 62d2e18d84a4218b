#pragma once

#include "configuration.h"

// The "Kein Provider" notice as a modal box: OK button, no icon, the application title as caption,
// centred on the screen. Returns when the user has closed it.
class MessageBoxProviderNotice : public ProviderNotice
{
public:
    void showNoProvider() override;
};
