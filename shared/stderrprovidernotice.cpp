/*
 * Writes the configured no-provider text as one line to standard error.
 */
#include "stderrprovidernotice.h"

#include "console.h"

void StderrProviderNotice::showNoProvider()
{
    console::writeErrorLine(configuration::noProviderText());
}
