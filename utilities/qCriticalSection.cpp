// Critical section kept for source compatibility: does nothing.
#include "qCriticalSection.h"

qCriticalSection::qCriticalSection()
{
}

qCriticalSection::~qCriticalSection()
{
}

void qCriticalSection::enter()
{
}

void qCriticalSection::leave()
{
}
