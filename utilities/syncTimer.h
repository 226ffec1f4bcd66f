// An event that becomes set by itself when its armed deadline passes.
#pragma once

#include "syncEvent.h"

class syncTimer : public syncEvent
{
public:
	syncTimer();
	int settimer(int ms) override;
};
